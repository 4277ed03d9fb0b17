#!/bin/sh
# The Windows shell must start on a bare Windows: a 64-bit (PE32+) program for the GUI subsystem,
# so no console window opens, importing only DLLs that every Windows has. A C++ runtime DLL among
# the imports (libstdc++, libgcc, winpthread) would stop it on a player's machine.
# Usage: check_windows_exe.sh OBJDUMP EXE
objdump="$1"
exe="$2"
headers=$("$objdump" -p "$exe") || { echo "cannot read $exe"; exit 1; }
status=0
echo "$headers" | grep -q "file format pei-x86-64" || { echo "not a 64-bit Windows executable"; status=1; }
echo "$headers" | grep -Eq "^Magic[[:space:]]+020b" || { echo "optional header is not PE32+"; status=1; }
echo "$headers" | grep -Eq "^Subsystem[[:space:]]+0+2[[:space:]]" || { echo "not a GUI-subsystem program"; status=1; }
dlls=$(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ -n "$dlls" ] || { echo "no imports found"; status=1; }
for dll in $dlls; do
  case $(echo "$dll" | tr 'A-Z' 'a-z') in
    kernel32.dll|user32.dll|shell32.dll|ws2_32.dll|mswsock.dll|advapi32.dll|ole32.dll|msvcrt.dll|ucrtbase.dll|api-ms-win-*.dll) ;;
    *) echo "imports $dll, which Windows does not provide"; status=1 ;;
  esac
done
[ $status = 0 ] && echo "PE32+ GUI program importing: $(echo $dlls)"
exit $status
