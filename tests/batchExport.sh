#!/usr/bin/env bash
# The export from the command line, without a window:
#   batchExport.sh <quorline>
# Each case checks the exit code, standard error and the file written.
set -uo pipefail

program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# A trace file of a line and a circle, its scales measured; and one whose
# scales were never measured.
traceFile() {
    local scale=$1
    cat <<JSON
{
    "format": "quorline-trace",
    "version": 1,
    "picture": {"path": "", "relativePath": "", "size": 0, "sha256": ""},
    "preparation": {"pixel": 1200, "harftone": 0, "autoturn": 1},
    "calibration": {"scaleX": "$scale", "scaleY": "$scale", "fittedWidth": 600, "fittedHeight": 400},
    "groupNo": 3,
    "traceMode": 1,
    "view": {"zoom": 1, "horizontalScroll": 0, "verticalScroll": 0},
    "dxf": {"path": "", "form": 0},
    "elements": [
        "2,1,0,1,1,CONTINUOUS,4,10,20,0,0,110,20,0,0,0,0,0,0,0,0,0",
        "3,2,0,3,1,CONTINUOUS,4,0,0,0,0,0,0,50,60,0,360,25,0,0,0,0"
    ],
    "pick": {"markers": [], "vertices": []}
}
JSON
}
traceFile 0.1 >"$work/plan.quorline"
traceFile 0 >"$work/unscaled.quorline"

# run <expected exit> <name> -- arguments...
run() {
    local expected=$1 name=$2
    shift 3
    QT_QPA_PLATFORM=offscreen "$program" "$@" >"$work/out" 2>"$work/err"
    local code=$?
    [ "$code" = "$expected" ] || fail "$name: exit $code, expected $expected ($(cat "$work/err"))"
    if [ "$expected" != 0 ] && ! [ -s "$work/err" ]; then
        fail "$name: nothing on standard error"
    fi
    if [ "$expected" = 0 ] && [ -s "$work/err" ]; then
        fail "$name: standard error: $(cat "$work/err")"
    fi
}

run 0 help -- --help
grep -q -- "--export-dxf" "$work/out" || fail "help: --export-dxf not listed"
grep -q -- "--dxf-form" "$work/out" || fail "help: --dxf-form not listed"

run 0 "exact form" -- --export-dxf "$work/exact.dxf" "$work/plan.quorline"
grep -q "^LINE" "$work/exact.dxf" && grep -q "^CIRCLE" "$work/exact.dxf" ||
    fail "exact form: the line and the circle are not in the file"
grep -q "^TABLES" "$work/exact.dxf" && fail "exact form: written as R12"

run 0 "r12 form" -- --dxf-form r12 --export-dxf "$work/r12.dxf" "$work/plan.quorline"
grep -q "^TABLES" "$work/r12.dxf" || fail "r12 form: no tables"
grep -q "^CIRCLE" "$work/r12.dxf" || fail "r12 form: no circle"

run 1 "missing trace file" -- --export-dxf "$work/missing.dxf" "$work/nowhere.quorline"
[ -e "$work/missing.dxf" ] && fail "missing trace file: a file was written"
run 1 "not a trace file" -- --export-dxf "$work/bad.dxf" "$work/err"
run 1 "unscaled trace" -- --export-dxf "$work/unscaled.dxf" "$work/unscaled.quorline"
[ -e "$work/unscaled.dxf" ] && fail "unscaled trace: a file was written"
run 1 "folder missing" -- --export-dxf "$work/no/such/folder/out.dxf" "$work/plan.quorline"

run 2 "unknown form" -- --export-dxf "$work/x.dxf" --dxf-form r14 "$work/plan.quorline"
run 2 "no trace file" -- --export-dxf "$work/x.dxf"
run 2 "no output" -- "$work/plan.quorline" --export-dxf
run 2 "unknown option" -- --export-svg "$work/x.svg" "$work/plan.quorline"
run 2 "form without export" -- --dxf-form r12 "$work/plan.quorline"
run 2 "two files" -- --export-dxf "$work/x.dxf" "$work/plan.quorline" "$work/unscaled.quorline"
[ -e "$work/x.dxf" ] && fail "a wrong command line wrote a file"

if [ "$failures" -gt 0 ]; then
    echo "$failures failed"
    exit 1
fi
echo "all passed"
