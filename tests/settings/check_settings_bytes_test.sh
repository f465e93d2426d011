#!/usr/bin/env bash
# The settings byte check on a small tree: it names every raw access to a settings record
# outside settings/, by file and line, and lets typed fields, other records' bytes and the
# settings folder itself pass.
set -euo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/settings" "$tree/ui" "$tree/tests/settings" "$tree/build/ui"

# The settings folder and its tests may use the offsets.
echo 'void A(SettingsRecord& r) { r.b[so::kTempo] = 1; }' >"$tree/settings/settings_record.cpp"
echo 'void T(SettingsRecord& r) { r.set<int16_t>(so::kTempo, 9); }' >"$tree/tests/settings/t.cpp"
# So may what a build wrote.
echo 'void G(SettingsRecord& r) { r.b[3] = 1; }' >"$tree/build/ui/moc.cpp"
cat >"$tree/ui/fine.cpp" <<'CPP'
void F(SettingsRecord& r, TFileUserV5& user) {
    r.Set(setting::kTempo, int16_t{96});
    const bool same = r.b == DefaultSettingsBlock().b;
    user.b[484] = 1;
}
CPP
if ! out=$("$check" "$tree" 2>&1); then
    echo "a clean tree failed the check:"
    echo "$out"
    exit 1
fi

cat >"$tree/ui/raw.cpp" <<'CPP'
void F(const SettingsRecord& rr, TFileUserV5& user) {
    user.b[484] = 1;
    return rr.get<uint16_t>(1088);
}
void G(Kernel& k) {
    auto& q = k.settings.record;
    q.b[3] = 1;
}
void H(ProgramSettings* p) { p->record.setStr<19>(899, "x"); }
int Tempo() { return int(so::kTempo); }
CPP
set +e
out=$("$check" "$tree" 2>&1)
rc=$?
set -e
expected="ui/raw.cpp:3:
ui/raw.cpp:7:
ui/raw.cpp:9:
ui/raw.cpp:10:"
got=$(printf '%s\n' "$out" | grep -o '^[^ ]*:[0-9]*:')
if [[ $rc -eq 0 || "$got" != "$expected" ]]; then
    echo "the check returned $rc and named:"
    echo "$out"
    echo "expected a failure naming:"
    echo "$expected"
    exit 1
fi
echo "the check names exactly the raw accesses"
