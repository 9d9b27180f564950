#!/usr/bin/env bash
# The Windows programs end to end under Wine, as a user runs them at a Windows console. They must be
# linked statically (importing only Windows' own DLLs). FNTCONV.exe converts the sample digitized
# font and starts SHPCOMP.exe beside it; FNTSPACE.exe, FNTLINE.exe and FNTSIZE.exe adjust the result
# with MORVIA naming the sample installation as a Windows path; CHRVIEW.exe draws it; FNTIMPORT.exe
# converts a Hershey font (drawn by CHRVIEW.exe too), a LibreCAD and an SVG font, and FNTEXPORT.exe
# exports one as an SVG font. Every file must come out byte for byte as the
# same steps give with the native programs. Then MorviaWebHost.exe is started by hand: without its
# framework library (there is none on Windows) it must end cleanly, with exit code 0.
#
#   font_pipeline.sh WINDOWS_BIN NATIVE_BIN
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
winbin=$(cd "$1" && pwd)
nativebin=$(cd "$2" && pwd)
wine="$root/scripts/wine-run.sh"
work=$(mktemp -d)
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT

# A host path as the Windows programs name it: Wine shows the host's "/" as drive Z:.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

fail() { echo "FAIL: $*" >&2; exit 1; }

# Statically linked: every program imports only DLLs that come with Windows itself.
objdump=x86_64-w64-mingw32-objdump
for exe in "$winbin"/*.exe; do
  while read -r dll; do
    case "${dll,,}" in
      kernel32.dll|user32.dll|shell32.dll|advapi32.dll|msvcrt.dll) ;;
      *) fail "$(basename "$exe") needs $dll, which does not come with Windows" ;;
    esac
  done < <("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
done
echo "programs: $(cd "$winbin" && ls *.exe | tr '\n' ' ')import only Windows' own DLLs"

# run NAME WORKDIR INPUT PROGRAM ARGS... : one program, its exit code checked, its output kept.
run() {
  local name=$1 dir=$2 input=$3
  shift 3
  local rc=0
  (cd "$dir" && printf '%b' "$input" | "$@") >"$work/$name.out" 2>"$work/$name.err" || rc=$?
  [ "$rc" -eq 0 ] || { cat "$work/$name.out" "$work/$name.err" >&2; fail "$name exited with $rc"; }
}

pipeline() {  # pipeline KIND DIR PROGRAM-PREFIX EXE-SUFFIX MORVIA
  local kind=$1 dir=$2 suffix=$4 morvia=$5
  local -a prefix=()
  [ -n "$3" ] && prefix=("$3")
  mkdir -p "$dir"
  cp "$root/samples/USERFONT.fnt" "$root/samples/SAMPLE.shp" "$dir/"
  local bin=$nativebin
  [ "$kind" = windows ] && bin=$winbin
  run "$kind-shpcomp" "$dir" '' "${prefix[@]}" "$bin/SHPCOMP$suffix" SAMPLE
  run "$kind-fntconv" "$dir" '' "${prefix[@]}" "$bin/FNTCONV$suffix" USERFONT 8
  cp "$dir/USERFONT.chr" "$work/$kind-converted.chr"
  MORVIA=$morvia run "$kind-fntspace" "$dir" '2\n' "${prefix[@]}" "$bin/FNTSPACE$suffix" USERFONT
  MORVIA=$morvia run "$kind-fntline" "$dir" '0.5\n' "${prefix[@]}" "$bin/FNTLINE$suffix" USERFONT
  MORVIA=$morvia run "$kind-fntsize" "$dir" '100\n150\n' "${prefix[@]}" "$bin/FNTSIZE$suffix" USERFONT
  run "$kind-chrview" "$dir" '' "${prefix[@]}" "$bin/CHRVIEW$suffix" USERFONT.chr -o USERFONT.svg
  # A LibreCAD font (arcs, a composed letter) and an SVG font (curves), imported; one exported.
  printf '# LetterSpacing: 3\n# WordSpacing: 6.75\n\n[00C4] A umlaut\nC0041\n1,10;1,10.5\n\n[0041] A\n0,0;2.5,9;5,0\n1,3;4,3\n\n[0042] B\n0,0;0,9;0,4.5,A-1;0,0A-0.8\n' >"$dir/TINY.lff"
  printf '<svg><font horiz-adv-x="500"><glyph unicode="S" d="M 500 600 C 300 800 0 700 100 400 C 200 100 600 300 400 0"/></font></svg>\n' >"$dir/TINY.svg"
  run "$kind-lff" "$dir" '' "${prefix[@]}" "$bin/FNTIMPORT$suffix" TINY.lff TINYLFF.chr
  run "$kind-svgfont" "$dir" '' "${prefix[@]}" "$bin/FNTIMPORT$suffix" TINY.svg TINYSVG.chr --codepage 850
  run "$kind-fntexport" "$dir" '' "${prefix[@]}" "$bin/FNTEXPORT$suffix" TINYLFF.chr TINYLFF.svg
  if [ -f "$hershey" ]; then
    cp "$hershey" "$dir/ROWMANS.jhf"
    run "$kind-fntimport" "$dir" '' "${prefix[@]}" "$bin/FNTIMPORT$suffix" ROWMANS.jhf --scale 2.5 --spacing 2
    run "$kind-jhfview" "$dir" '' "${prefix[@]}" "$bin/CHRVIEW$suffix" ROWMANS.chr -o ROWMANS.svg
  fi
}

# FNTIMPORT converts a Hershey font of Debian's hershey-fonts-data (scripts/test.sh installs it) at a
# scale that rounds; without the package that step is left out.
hershey=/usr/share/hershey-fonts/rowmans.jhf
hershey_files=()
if [ -f "$hershey" ]; then
  hershey_files=(ROWMANS.chr ROWMANS.svg)
else
  echo "FNTIMPORT: $hershey is missing (Debian's hershey-fonts-data), not run" >&2
fi

pipeline native "$work/native" "" "" "$root/samples/install"
pipeline windows "$work/windows" "$wine" ".exe" "$(winpath "$root/samples/install")"

for file in SAMPLE.chr USERFONT.shp USERFONT.chr USERFONT.svg TINYLFF.chr TINYSVG.chr TINYLFF.svg "${hershey_files[@]}"; do
  cmp "$work/native/$file" "$work/windows/$file" || fail "$file differs between the native and the Windows programs"
done
# The tools found the installation and their messages in it (a missing message file shows
# "*** ... ***"), and changed the font.
for tool in fntspace fntline fntsize; do
  if grep -q -e '\*\*\*' -e 'MORVIA ???' -e 'ZORV.CFG' "$work/windows-$tool.out"; then
    cat "$work/windows-$tool.out" >&2
    fail "$tool: installation or messages not found"
  fi
done
! cmp -s "$work/windows-converted.chr" "$work/windows/USERFONT.chr" || fail "the adjustment tools left the font unchanged"
# No temporary file is left beside the font.
leftovers=$(cd "$work/windows" && ls | grep -v -x -E 'SAMPLE\.shp|SAMPLE\.chr|USERFONT\.(fnt|shp|chr|svg)|TINY(\.lff|\.svg|LFF\.chr|SVG\.chr|LFF\.svg)|ROWMANS\.(jhf|chr|svg)' || true)
[ -z "$leftovers" ] || fail "files left behind: $leftovers"
echo "font tools: SHPCOMP, FNTCONV, FNTSPACE, FNTLINE, FNTSIZE, CHRVIEW, FNTIMPORT, FNTEXPORT agree byte for byte with the native build"

# MorviaWebHost.exe by hand: no arguments, and as a render process without its library.
for args in "" "--type=renderer --lang=fr-FR" "--type=gpu-process"; do
  rc=0
  # shellcheck disable=SC2086
  "$wine" "$winbin/MorviaWebHost.exe" $args >"$work/webhost.out" 2>&1 || rc=$?
  [ "$rc" -eq 0 ] || { cat "$work/webhost.out" >&2; fail "MorviaWebHost.exe $args exited with $rc"; }
done
echo "MorviaWebHost.exe: ends with exit code 0 without its framework library"
