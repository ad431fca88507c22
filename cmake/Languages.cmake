# The languages of the program's string tables: name (also the name of its .rc files), the locale
# that makes Wine choose it, the Windows language id of its table, the ANSI code page its texts
# reach the windows in, and the text families it has (I installer texts, S suite texts).
# Wine takes the user's language from LC_ALL (LANG alone is ignored where the system has no such
# locale installed), so the tests set LC_ALL.
set(SETUP_LANGUAGES
  "English|en_US.UTF-8|0409|1252|IS"
  "ChineseTraditional|zh_TW.UTF-8|0404|950|IS"
  "ChineseSimplified|zh_CN.UTF-8|0804|936|IS"
  "German|de_DE.UTF-8|0407|1252|IS"
  "French|fr_FR.UTF-8|040c|1252|IS"
  "Italian|it_IT.UTF-8|0410|1252|IS"
  "Japanese|ja_JP.UTF-8|0411|932|IS"
  "Korean|ko_KR.UTF-8|0412|949|I"
  "Dutch|nl_NL.UTF-8|0413|1252|IS"
  "Russian|ru_RU.UTF-8|0419|1251|IS"
  "Portuguese|pt_BR.UTF-8|0416|1252|IS"
  "Spanish|es_ES.UTF-8|0c0a|1252|IS"
  "Czech|cs_CZ.UTF-8|0405|1250|S"
  "Danish|da_DK.UTF-8|0406|1252|S"
  "Greek|el_GR.UTF-8|0408|1253|S"
  "Finnish|fi_FI.UTF-8|040b|1252|S"
  "Hungarian|hu_HU.UTF-8|040e|1250|S"
  "Norwegian|nb_NO.UTF-8|0414|1252|S"
  "Polish|pl_PL.UTF-8|0415|1250|S"
  "Swedish|sv_SE.UTF-8|041d|1252|S"
  "Turkish|tr_TR.UTF-8|041f|1254|S"
)

# setup_language(ENTRY): the fields of one entry of SETUP_LANGUAGES in the caller's scope:
# language_name, language_locale, language_id, and the tables the program shows in that language,
# language_installer and language_suite (the English table 0409 where it has no texts of its own).
macro(setup_language entry)
  string(REPLACE "|" ";" _fields "${entry}")
  list(GET _fields 0 language_name)
  list(GET _fields 1 language_locale)
  list(GET _fields 2 language_id)
  list(GET _fields 4 _families)
  set(language_installer 0409)
  set(language_suite 0409)
  if(_families MATCHES "I")
    set(language_installer ${language_id})
  endif()
  if(_families MATCHES "S")
    set(language_suite ${language_id})
  endif()
endmacro()
