#!/usr/bin/env sh
# Makes the link fixture of the uninstall clean-up test in folder $1: Unix symbolic links, which
# Wine shows as reparse points, all pointing inside the fixture.
set -eu
L=$1
rm -rf "$L"
caches="$L/appdata/Ysel/Senkora KX5100"
mkdir -p "$caches/ShortCutReal" "$L/outside"
touch "$caches/ShortCutReal/inside.lnk" "$L/outside/victim.htm"
ln -s ShortCutReal "$caches/ShortCut"        # stays inside the application-data folder
ln -s ../../../outside "$caches/Webs"         # leaves it
data="Application Data/Ysel/Senkora KX5100"
p="$L/profiles"
mkdir -p "$p/alice/$data" "$p/bob/AppData/Roaming/Ysel/Senkora KX5100" "$p/carol/Application Data" \
         "$p/dave/$data" "$L/outside/carol/Senkora KX5100" "$L/outside/allusers/$data"
touch "$p/alice/$data/BioUser.ud5" "$p/bob/AppData/Roaming/Ysel/Senkora KX5100/BioUser.ud5" \
      "$L/outside/carol/Senkora KX5100/BioUser.ud5" "$L/outside/allusers/$data/BioUser.ud5" "$L/outside/dave.ud5"
ln -s AppData/Roaming "$p/bob/Application Data"                    # as Vista's own junction
ln -s ../../../outside/carol "$p/carol/Application Data/Ysel"      # out of the profile
ln -s ../outside/allusers "$p/All Users"                           # an entry that is a link
ln -s ../../../../../outside/dave.ud5 "$p/dave/$data/BioUser.ud5"  # the data file is a link
