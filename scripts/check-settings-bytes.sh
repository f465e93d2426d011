#!/usr/bin/env bash
# Fails when code outside settings/ reaches into the bytes of the settings record instead of
# its typed fields (settings/settings_fields.h: record.Get(setting::kTempo), record.On(...)).
# Lists every such line as file:line and exits with 1.
#
# Checked: every *.h and *.cpp of the tree except settings/ and tests/settings/ (which test the
# offsets themselves) and the build folders. A line is reported when it
#   - names the record's offsets: `so::` (the offset enum exists only for this record);
#   - indexes the bytes of a settings record or reads or writes them raw: `.b[`, `.b.begin`,
#     `.b.data`, `.get<`, `.set<`, `.str<`, `.setStr<` after
#       - `record` (ProgramSettings::record and any variable of that name), or
#       - a name the same file declares as a SettingsRecord (`SettingsRecord& r`,
#         `SettingsRecord r`, lambda and function parameters alike) or binds to a `.record`
#         (`auto& r = settings.record;`), or a `SB(`/`SetSB(` byte helper taking an offset.
# Other records (the user record, custom names) keep their own byte access; comparing two whole
# records (`a.b == b.b`) is not indexing and passes.
#
# Usage: check-settings-bytes.sh [TREE]   (the source tree this script is in when not given)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

mapfile -t files < <(find . \( -path './build*' -o -path './.git' -o -path './settings' \
    -o -path './tests/settings' \) -prune -o \( -name '*.h' -o -name '*.cpp' \) -print | sort)

found=$(awk '
function flush(   i, line, n, name, bad) {
    for (i = 1; i <= count; ++i) {
        line = lines[i]
        bad = line ~ /(^|[^A-Za-z0-9_])so::/
        if (!bad && line ~ /(^|[^A-Za-z0-9_])(Set)?SB\(/) bad = 1
        if (!bad && line ~ /(^|[^A-Za-z0-9_])record(\.|->)(b\[|b\.begin|b\.data|get<|set<|str<|setStr<)/)
            bad = 1
        if (!bad)
            for (name in names)
                if (line ~ ("(^|[^A-Za-z0-9_.>])" name "(\\.|->)(b\\[|b\\.begin|b\\.data|get<|set<|str<|setStr<)")) {
                    bad = 1
                    break
                }
        if (bad) printf "%s:%d: %s\n", file, i, line
    }
    count = 0
    for (name in names) delete names[name]
}
FNR == 1 { if (NR != 1) flush(); file = FILENAME }
{
    lines[++count] = $0
    rest = $0
    while (match(rest, /SettingsRecord[ \t]*[&*]?[ \t]*(const[ \t]+)?[A-Za-z_][A-Za-z0-9_]*/)) {
        decl = substr(rest, RSTART, RLENGTH)
        rest = substr(rest, RSTART + RLENGTH)
        sub(/^SettingsRecord[ \t]*[&*]?[ \t]*(const[ \t]+)?/, "", decl)
        names[decl] = 1
    }
    if (match($0, /[A-Za-z_][A-Za-z0-9_]*[ \t]*=[ \t]*[A-Za-z0-9_.>()-]*(\.|->)record[ \t]*;/)) {
        decl = substr($0, RSTART, RLENGTH)
        sub(/[ \t]*=.*/, "", decl)
        names[decl] = 1
    }
}
END { if (NR > 0) flush() }
' "${files[@]}")

if [[ -n "$found" ]]; then
    echo "The settings record is indexed by its bytes outside settings/; use its typed fields:" >&2
    printf '%s\n' "$found" | sed 's|^\./||' >&2
    exit 1
fi
