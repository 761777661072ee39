#!/usr/bin/env bash
# Drives veltrine-bridge with curl as a new user would: grant a file through a
# queued dialog answer, inspect it, read a range, rename a spot ink into a new
# file, check it against print profiles and export its report, fetch its
# plates, watch the events; every error must come back as one JSON text.
#   bridge_test.sh BRIDGE CLI
set -uo pipefail
bridge=$1
work=$(mktemp -d)
trap 'kill "$bridge_pid" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
passes=0

check() { # name expected actual
  if [ "$2" == "$3" ]; then
    passes=$((passes + 1))
  else
    failures=$((failures + 1))
    printf 'FAIL %s\n  expected: %s\n  actual:   %s\n' "$1" "$2" "$3"
  fi
}

# The remembered profile goes to the test's own settings folder.
XDG_CONFIG_HOME="$work/config" "$bridge" --port 0 > "$work/bridge.out" 2>&1 &
bridge_pid=$!
for _ in $(seq 50); do
  grep -q '^listening on ' "$work/bridge.out" 2>/dev/null && break
  sleep 0.1
done
base=$(sed -n 's/^listening on //p' "$work/bridge.out" | head -n 1)
[ -n "$base" ] || { echo "bridge did not start"; cat "$work/bridge.out"; exit 1; }

# call COMMAND JSON -> prints "STATUS BODY"
call() {
  curl -s -o "$work/body" -w '%{http_code}' -X POST -H 'Content-Type: application/json' \
    --data-binary "$2" "$base/ipc/$1" > "$work/status"
  printf '%s %s' "$(cat "$work/status")" "$(cat "$work/body")"
}
test_post() { curl -s -o /dev/null -w '%{http_code}' -X POST --data-binary "$2" "$base/test/$1"; }

# A one-page PDF with a Separation ink "Gold".
cat > "$work/spot.pdf.src" <<'PDF'
%PDF-1.7
1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj
2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj
3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R
/Resources << /ColorSpace << /CS0 [/Separation /Gold /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.2 0.8 0.1] /N 1 >>] >> >> >> endobj
4 0 obj << /Length 27 >> stream
/CS0 cs 1 scn 0 0 50 50 re f
endstream endobj
trailer << /Root 1 0 R >>
%%EOF
PDF
mv "$work/spot.pdf.src" "$work/Spot Job.pdf"
pdf="$work/Spot Job.pdf"
size=$(stat -c %s "$pdf")

check "unknown command" '404 "Unknown command: nope."' "$(call nope '{}')"
check "version" '200 "0.1.3"' "$(call shell:version '{}')"
check "not granted yet" '400 "Choose this PDF in Veltrine first."' \
  "$(call inspect_pdf "{\"path\":\"$pdf\"}")"
check "missing key" '400 "Command inspect_pdf is missing the argument path."' \
  "$(call inspect_pdf '{}')"

# Events: listen in the background while the menu and a drop fire.
curl -s -N --max-time 4 "$base/events" > "$work/events" &
events_pid=$!
sleep 0.5
check "menu" 204 "$(test_post menu '{"id":"open_pdf"}')"
check "export menu" 204 "$(test_post menu '{"id":"export_report"}')"
check "drop" 204 "$(test_post drop "{\"paths\":[\"$pdf\",\"$work/none.txt\"]}")"

check "dialog queued" 204 "$(test_post dialog "{\"paths\":[\"$pdf\"]}")"
check "choose_pdfs" "200 [\"$pdf\"]" "$(call choose_pdfs '{}')"
check "cancelled dialog" '200 null' "$(call choose_pdfs '{}')"

inspected=$(call inspect_pdf "{\"path\":\"$pdf\"}")
check "inspect status" 200 "${inspected%% *}"
check "inspect ink" '"Gold"' "$(echo "${inspected#* }" | jq -c '.spot_inks[0].name')"

check "file size" "200 $size" "$(call pdf_file_size "{\"path\":\"$pdf\"}")"
curl -s -X POST --data-binary "{\"path\":\"$pdf\",\"begin\":0,\"end\":$size}" \
  -o "$work/range" "$base/ipc/read_pdf_range"
check "range bytes" "" "$(cmp "$pdf" "$work/range")"
check "bad range" '400 "Invalid PDF byte range."' \
  "$(call read_pdf_range "{\"path\":\"$pdf\",\"begin\":5,\"end\":5}")"
check "negative begin" '400 "Command read_pdf_range needs the argument begin as a whole number of at least 0."' \
  "$(call read_pdf_range "{\"path\":\"$pdf\",\"begin\":-1,\"end\":5}")"

out="$work/Spot Job-edited.pdf"
check "save dialog queued" 204 "$(test_post dialog "{\"paths\":[\"$out\"]}")"
check "choose destination" "200 \"$out\"" "$(call choose_spot_destination "{\"path\":\"$pdf\"}")"
renamed=$(call rename_spot "{\"path\":\"$pdf\",\"source\":\"Gold\",\"target\":\"Silver\",\"destination\":\"$out\"}")
check "rename status" 200 "${renamed%% *}"
check "renamed ink" '"Silver"' "$(echo "${renamed#* }" | jq -c '.spot_inks[0].name')"
check "copy is granted" 200 "$(call inspect_pdf "{\"path\":\"$out\"}" | cut -d' ' -f1)"
check "grant used up" '400 "Choose a new file name. Existing files are not overwritten."' \
  "$(call rename_spot "{\"path\":\"$pdf\",\"source\":\"Gold\",\"target\":\"Silver\",\"destination\":\"$out\"}")"

check "default profile" '"sheetfed-offset"' "$(call preflight_profiles '{}' | cut -d' ' -f2- | jq -c .selected)"
check "select profile" '"digital-press"' \
  "$(call select_profile '{"profile":"digital-press"}' | cut -d' ' -f2- | jq -c .selected)"
check "profile remembered" '"digital-press"' "$(jq -c .profile "$work/config/veltrine/settings.json")"
check "check from the kept report" '"digital-press"' \
  "$(call check_pdfs "{\"paths\":[\"$pdf\"],\"profile\":\"digital-press\"}" | cut -d' ' -f2- | jq -c '.[0].check.profile')"

# Separations: the figures and a handle, then a plate's pixels as raw bytes,
# as a range comes. The Gold square is 50 × 50 pixels at 72 dpi.
rendered=$(call render_separations "{\"path\":\"$pdf\",\"page\":1,\"dpi\":72,\"profile\":null}")
check "render status" 200 "${rendered%% *}"
check "render plates" '["Cyan","Magenta","Yellow","Black","Gold"]' \
  "$(echo "${rendered#* }" | jq -c '[.separations.plates[].name]')"
check "render size" '[200,100]' "$(echo "${rendered#* }" | jq -c '[.width,.height]')"
handle=$(echo "${rendered#* }" | jq -r .handle)
curl -s -X POST --data-binary "{\"handle\":\"$handle\",\"plate\":4}" -D "$work/plate-headers" \
  -o "$work/plate" "$base/ipc/read_separation_plate"
check "plate bytes" 20000 "$(stat -c %s "$work/plate")"
check "plate type" 1 "$(grep -ci '^content-type: application/octet-stream' "$work/plate-headers")"
check "plate ink" 2500 "$(tr -d '\000' < "$work/plate" | wc -c)"
check "stale handle" '400 "These plates are no longer kept. Render the page'"'"'s separations again."' \
  "$(call read_separation_plate '{"handle":"plates-0","plate":0}')"
check "coverage table" '[[0,0,0,0,12.5]]' \
  "$(call separations_coverage "{\"path\":\"$pdf\",\"dpi\":72,\"render\":true}" | cut -d' ' -f2- | jq -c '[.pages[].coverage_percent]')"

printf '{"name":"house","title":"House press","rules":{}}' > "$work/house.json"
check "profile dialog queued" 204 "$(test_post dialog "{\"paths\":[\"$work/house.json\"]}")"
check "choose profile" "\"$work/house.json\"" "$(call choose_profile '{}' | cut -d' ' -f2- | jq -c .selected)"
report="$work/Spot Job-report.html"
check "report dialog queued" 204 "$(test_post dialog "{\"paths\":[\"$report\"]}")"
check "report destination" "200 \"$report\"" \
  "$(call choose_report_destination "{\"path\":\"$pdf\",\"format\":\"html\"}")"
check "export report" "200 {\"path\":\"$report\"}" \
  "$(call export_report "{\"path\":\"$pdf\",\"profile\":\"$work/house.json\",\"format\":\"html\",\"destination\":\"$report\"}")"
check "report names the profile" 1 "$(grep -c '<p class="subtitle">Checked against House press' "$report")"

wait "$events_pid" 2>/dev/null
check "export event" 'event: veltrine://export-report|data: null' \
  "$(grep -A1 '^event: veltrine://export-report$' "$work/events" | paste -sd'|')"
check "open event" 'event: veltrine://open|data: null' \
  "$(grep -A1 '^event: veltrine://open$' "$work/events" | paste -sd'|')"
check "drop event" "event: veltrine://drop-pdfs|data: {\"Ok\":[\"$pdf\"]}" \
  "$(grep -A1 '^event: veltrine://drop-pdfs$' "$work/events" | paste -sd'|')"

check "foreign host refused" 403 \
  "$(curl -s -o /dev/null -w '%{http_code}' -H 'Host: evil.example' -X POST "$base/ipc/shell:version")"

# Only the harness's own page may call it: a page open elsewhere in the
# browser sends its own Origin and is refused, for commands, test endpoints
# and events alike.
own_origin=$base
check "own origin served" 200 \
  "$(curl -s -o /dev/null -w '%{http_code}' -H "Origin: $own_origin" -X POST --data-binary '{}' "$base/ipc/shell:version")"
for foreign in "http://evil.example" "null" "http://127.0.0.1:1" "${base/127.0.0.1/localhost}"; do
  check "origin $foreign refused" '403 "This harness answers its own page only."' \
    "$(curl -s -o "$work/body" -w '%{http_code}' -H "Origin: $foreign" -X POST \
         --data-binary "{\"path\":\"$pdf\"}" "$base/ipc/inspect_pdf"; printf ' %s' "$(cat "$work/body")")"
done
check "foreign origin cannot queue a dialog" 403 \
  "$(curl -s -o /dev/null -w '%{http_code}' -H 'Origin: http://evil.example' -X POST \
       --data-binary '{"cancel":true}' "$base/test/dialog")"
check "foreign origin cannot listen" 403 \
  "$(curl -s -o /dev/null -w '%{http_code}' -H 'Origin: http://evil.example' "$base/events")"

# A PDF whose name is not UTF-8, found in a dropped folder: the page gets its
# name as text and inspects, reads and renames it through that text.
mkdir "$work/latin"
cp "$pdf" "$work/latin/caf"$'\xe9'".pdf"
curl -s -N --max-time 3 "$base/events" > "$work/latin-events" &
latin_events_pid=$!
sleep 0.5
check "latin drop" 204 "$(test_post drop "{\"paths\":[\"$work/latin\"]}")"
wait "$latin_events_pid" 2>/dev/null
latin_text=$(grep -A1 '^event: veltrine://drop-pdfs$' "$work/latin-events" | sed -n 's/^data: //p' |
  jq -r '.Ok[0]')
check "latin name as text" "$work/latin/caf"$'\xef\xbf\xbd'".pdf" "$latin_text"
latin_json=$(jq -n --arg path "$latin_text" '$path')
check "latin inspected" '"Gold"' \
  "$(call inspect_pdf "{\"path\":$latin_json}" | cut -d' ' -f2- | jq -c '.spot_inks[0].name')"
check "latin size" "200 $size" "$(call pdf_file_size "{\"path\":$latin_json}")"
curl -s -X POST --data-binary "{\"path\":$latin_json,\"begin\":0,\"end\":$size}" \
  -o "$work/latin-range" "$base/ipc/read_pdf_range"
check "latin range bytes" "" "$(cmp "$pdf" "$work/latin-range")"
latin_out="$work/latin/renamed.pdf"
check "latin save dialog" 204 "$(test_post dialog "{\"paths\":[\"$latin_out\"]}")"
check "latin destination" "200 \"$latin_out\"" \
  "$(call choose_spot_destination "{\"path\":$latin_json}")"
check "latin renamed" '"Silver"' \
  "$(call rename_spot "{\"path\":$latin_json,\"source\":\"Gold\",\"target\":\"Silver\",\"destination\":\"$latin_out\"}" |
     cut -d' ' -f2- | jq -c '.spot_inks[0].name')"
check "latin source unchanged" "" "$(cmp "$pdf" "$work/latin/caf"$'\xe9'".pdf")"

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
