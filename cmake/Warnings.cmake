# Common warning set for every target of the project.
function(setup_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
