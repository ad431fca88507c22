#!/usr/bin/env bash
# Counts the members a class declares in its own body (fields, functions, constructors and the
# destructor; neither inherited nor implicit ones), by clang's reading of the header for the
# Win32 build. Default: TSetup.
#   scripts/count-members.sh [class [header]]    e.g. scripts/count-members.sh engine::TSetup engine/SetupWizard.h
set -euo pipefail
cd "$(dirname "$0")/.."
class=${1:-engine::TSetup} header=${2:-engine/SetupWizard.h}
gcc_include=$(ls -d /usr/lib/gcc/i686-w64-mingw32/*-posix/include/c++ | tail -1)
source=$(mktemp --suffix=.cpp) query=$(mktemp)
trap 'rm -f "$source" "$query"' EXIT
echo "#include \"$header\"" >"$source"
cat >"$query" <<QUERY
set output diag
match decl(hasParent(cxxRecordDecl(hasName("::$class"), isDefinition())), anyOf(fieldDecl(), cxxMethodDecl(unless(isImplicit())), functionTemplateDecl()))
QUERY
clang-query -f "$query" "$source" -- --target=i686-w64-mingw32 -std=c++20 -I. -nostdinc++ \
    -isystem "$gcc_include" -isystem "$gcc_include/i686-w64-mingw32" 2>&1 |
  awk -v class="$class" '/ note: "root" binds here/ {n++} / matches?\.$/ {total = $1}
                        END {print class ": " n " members"; if (n != total) exit 1}'
