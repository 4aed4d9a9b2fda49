#!/usr/bin/env bash
# One scenario of the window tests: scenarios.sh SCENARIO SCALVUE HARNESS CLOSE_WINDOW OUTPUT_DIR
# Runs itself again inside a virtual X server (xvfb-run) unless the scenario needs no display; the
# server never resets (-noreset), since a program that connects while it does is refused.
# Each scenario checks exit statuses and output; every run is bounded by `timeout`.
set -uo pipefail

scenario=$1 scalvue=$2 harness=$3 close_window=$4 output=$5
here=$(cd "$(dirname "$0")" && pwd)
readonly run_limit=90

if [ -z "${SCENARIO_INSIDE_X:-}" ] && [ "$scenario" != no_display ]; then
  SCENARIO_INSIDE_X=1 exec timeout $((run_limit * 3)) \
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" bash "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data NO_COLOR=1
mkdir -p "$XDG_DATA_HOME"

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
show() { echo "--- $1"; cat "$1"; }

# harness [options] STEPS: plays the steps from standard input; sets $status; output in
# $work/out and $work/err.
harness() {
  cat > "$work/steps"
  timeout "$run_limit" "$harness" "$@" "$work/steps" > "$work/out" 2> "$work/err"
  status=$?
  show "$work/out"
  show "$work/err"
  no_sanitizer_report
}

# Starts the program itself in the background ($program), with a data directory that already
# holds what the scenario prepared.
start_program() {
  timeout "$run_limit" "$scalvue" > "$work/out" 2> "$work/err" &
  program=$!
}

# Waits for the program; sets $status and shows its output.
finish_program() {
  wait "$program"
  status=$?
  show "$work/out"
  show "$work/err"
  no_sanitizer_report
}

# The id of the first window whose name matches, waiting for it; empty when none came.
await_window() {
  local found="" deadline=$((SECONDS + 60))
  # A window that goes away while xdotool walks the tree ends xdotool with BadWindow: look again.
  while [ -z "$found" ] && [ "$SECONDS" -lt "$deadline" ]; do
    found=$(timeout $((deadline - SECONDS)) xdotool search --sync --name "$1" | head -n 1)
    [ -n "$found" ] || sleep 0.1
  done
  echo "$found"
}

expect_status() { [ "$status" -eq "$1" ] || fail "exit status $status, expected $1"; }
expect_out() { grep -qF -- "$1" "$work/out" || fail "standard output lacks: $1"; }
expect_err() { grep -qF -- "$1" "$work/err" || fail "standard error lacks: $1"; }
refute_out() { ! grep -qF -- "$1" "$work/out" || fail "standard output has: $1"; }
no_sanitizer_report() {
  ! grep -qE "Sanitizer|runtime error:" "$work/err" || fail "a sanitizer report"
}

# A helper the steps define first: retries a call until the state it needs is registered.
readonly define_retry="await window.retry = async (call) => { for (let i = 0; i < 600; i++) { try { return await call(); } catch (error) { if (!String(error).includes('is not managed')) throw error; await new Promise((r) => setTimeout(r, 50)); } } throw 'still not managed'; }; return true;"
readonly bridge=window.__SCALVUE__

case "$scenario" in
window_shows_page)
  harness <<STEPS
wait document.readyState === 'complete' && document.getElementById('root') !== null && document.getElementById('root').childElementCount > 0
# The page's script ran and showed what it fetched from the native side.
wait document.getElementById('root').innerText.includes('Datum')
title Tarvimox Scalvue | v0.2.3
size 800 600
screenshot $output/window.png
close
STEPS
  expect_status 0
  expect_out "SCREENSHOT $output/window.png"
  # The log of a normal start, on standard output.
  expect_out " INFO Hardware background thread started"
  [ -s "$output/window.png" ] || fail "no screenshot"
  ;;

no_display)
  timeout "$run_limit" env -u DISPLAY -u WAYLAND_DISPLAY "$scalvue" > "$work/out" 2> "$work/err"
  status=$?
  show "$work/err"
  expect_status 101
  expect_err "Application experienced a fatal error"
  ;;

bridge_round_trip)
  harness --test-page <<STEPS
wait window.pageScriptRan === true
$define_retry
await const axes = await window.retry(() => $bridge.invoke('get_axes')); return axes.length === 8 && axes[0].name === 'X';
await let resolve; const seen = new Promise((r) => { resolve = r; }); const unlisten = await $bridge.listen('axis-name-changed', resolve); await $bridge.invoke('update_axis_name', { axisIndex: 1, name: 'Quill' }); const event = await seen; unlisten(); return event.event === 'axis-name-changed' && event.payload.axis === 1 && event.payload.name === 'Quill' && typeof event.id === 'number';
await try { await $bridge.invoke('update_axis_name', { axisIndex: 9, name: 'Nine' }); return false; } catch (error) { return error === 'Axis index must be between 0 and 7'; }
await try { await $bridge.invoke('no_such_command'); return false; } catch (error) { return error === 'Command no_such_command not found'; }
await const refresh = new $bridge.Channel(); const errors = new $bridge.Channel(); const got = []; const two = new Promise((r) => { refresh.onmessage = (m) => { got.push(m); if (got.length === 2) r(); }; }); const poll = window.retry(() => $bridge.invoke('poll_available_ports', { onRefresh: refresh, onError: errors })); await two; await $bridge.invoke('stop_task', { id: refresh.id }); await poll; return got.every(Array.isArray);
# Calls that native code would refuse unread settle all the same: over the limit in UTF-8 bytes
# (though not in UTF-16 units), a lone surrogate, and nesting deeper than any argument of ours.
await try { await $bridge.invoke('update_axis_name', { axisIndex: 0, name: '\u00e9'.repeat(600000) }); return false; } catch (error) { const size = /^page message of (\d+) bytes is larger than the limit of 1048576$/.exec(error); return size !== null && Number(size[1]) > 1200000; }
await try { await $bridge.invoke('update_axis_name', { axisIndex: 0, name: 'a\ud800b' }); return false; } catch (error) { return error === 'page message holds a text that is not well-formed Unicode (a lone surrogate)'; }
await let deep = []; for (let i = 0; i < 1000; i++) { deep = [deep]; } try { await $bridge.invoke('update_axis_name', { axisIndex: 0, name: 'Deep', deep }); return false; } catch (error) { return error === 'page message is nested deeper than 16 levels'; }
await const axes = await $bridge.invoke('get_axes'); return axes[0].name === 'X';
close
STEPS
  expect_status 0
  ;;

refusals)
  harness --test-page <<STEPS
wait window.pageScriptRan === true
$define_retry
await window.marker = 'still here'; return true;
# Links: a plain one stays refused; one for a new window and a Ctrl-click go to the opener; a
# file address goes nowhere.
click #away
wait window.clicks === 1
click #blank
wait-opened 1
click #away ctrl
wait-opened 2
click #file
wait window.clicks === 4
await location.href = 'https://example.com/scripted'; return true;
await const frame = document.createElement('iframe'); frame.src = 'https://example.com/frame'; document.body.append(frame); return true;
await return window.open('https://example.com/new') === null && window.open('scalvue://localhost/') === null;
load https://example.com/loaded
await const link = document.createElement('a'); link.href = '/page.js'; link.download = 'page.js'; document.body.append(link); link.click(); return true;
# The address of a development server is no page of ours either.
load http://localhost:1420/
no-drop-target
await try { await $bridge.invoke('plugin:window|set_title', { title: 'Forged' }); return false; } catch (error) { return error === 'Command plugin:window|set_title not allowed by ACL'; }
await try { await $bridge.invoke('plugin:opener|open_path', { path: '/etc' }); return false; } catch (error) { return error === 'Command plugin:opener|open_path not allowed by ACL'; }
await try { await $bridge.emit('axis-name-changed', { axis: 0, name: 'Forged' }); return false; } catch (error) { return error === 'Command plugin:event|emit not found'; }
# Messages the bridge would never send: each is refused and the bridge goes on.
await const post = (m) => window.webkit.messageHandlers.scalvue.postMessage(m); post('not json'); post('{"id":1'); post({}); post(JSON.stringify({ id: 5000000000, cmd: 'get_axes' })); post(JSON.stringify({ id: 77, cmd: 'get_axes', args: [1] })); post(JSON.stringify({ id: 78, cmd: '' })); post('x'.repeat(3 * 1024 * 1024)); return true;
await const axes = await window.retry(() => $bridge.invoke('get_axes')); return axes[0].name === 'X';
title Tarvimox Scalvue | v0.2.3
wait window.marker === 'still here' && location.href === 'scalvue://localhost/index.html'
close
STEPS
  expect_status 0
  expect_out "OPENED https://example.com/blank"
  expect_out "OPENED https://example.com/away"
  refute_out "OPENED file:"
  expect_out 'Refused a navigation away from the page url="https://example.com/away"'
  expect_out 'Refused a navigation away from the page url="https://example.com/scripted"'
  expect_out 'Refused a navigation away from the page url="https://example.com/frame"'
  expect_out 'Refused a navigation away from the page url="https://example.com/loaded"'
  expect_out 'Refused a navigation away from the page url="http://localhost:1420/"'
  expect_out 'Refused a download url="scalvue://localhost/page.js"'
  expect_out 'Refused a page message reason="page message is not valid JSON"'
  expect_out 'Refused a page message reason="page message of 3145728 bytes is larger than the limit of 1048576"'
  expect_out 'Refused a page message reason="page message has no call id (a u32)"'
  expect_out 'Refused a page message reason="arguments of command get_axes are not a JSON object"'
  ;;

fatal_database)
  # app.db cannot be opened: it is a directory.
  mkdir -p "$XDG_DATA_HOME/com.tarvimox.Scalvue/app.db"
  start_program
  dialog=$(await_window '^Initialization Error$')
  [ -n "$dialog" ] || fail "no dialog"
  if [ -n "$dialog" ]; then
    command -v import > /dev/null && import -window root "$output/fatal_dialog.png" 2> /dev/null
    xdotool windowfocus --sync "$dialog"
    xdotool key --clearmodifiers Return
  fi
  finish_program
  expect_status 1
  expect_err "FATAL: Failed to initialize database: "
  expect_out "ERROR FATAL: Failed to initialize database: "
  ;;

fatal_data_directory)
  # The data directory cannot be created (a file stands in its way): the error is the operating
  # system's text alone.
  touch "$work/blocked"
  export XDG_DATA_HOME="$work/blocked/<b>%s%n</b>"
  harness --test-page <<STEPS
dialog Initialization Error
hold
STEPS
  expect_status 1
  expect_out "DIALOG Failed to initialize database:"
  refute_out "MARKUP"
  expect_err "FATAL: Failed to initialize database: Not a directory"
  ;;

fatal_close_main_window)
  # A close request of the main window behind the dialog neither ends the process with 0 nor
  # takes the dialog away: the dialog is modal. Dismissed afterwards, it still ends it with 1.
  mkdir -p "$XDG_DATA_HOME/com.tarvimox.Scalvue/app.db"
  start_program
  dialog=$(await_window '^Initialization Error$')
  # The dialog can be up before the main window is mapped on a loaded machine.
  main=$(await_window '^Tarvimox Scalvue')
  [ -n "$dialog" ] && [ -n "$main" ] || fail "no dialog or no main window"
  if [ -n "$dialog" ] && [ -n "$main" ]; then
    "$close_window" "$main"
    xdotool windowfocus --sync "$dialog"
    xdotool key --clearmodifiers Return
  fi
  finish_program
  expect_status 1
  ;;

close_exit)
  # The program itself: the window opens, is closed, and the process ends with 0.
  start_program
  main=$(await_window '^Tarvimox Scalvue \| v0\.2\.3$')
  [ -n "$main" ] || fail "no main window"
  # The window class that the desktop entry's StartupWMClass names.
  [ -n "$main" ] && { xdotool search --class '^scalvue$' | grep -qx "$main" || fail "window class"; }
  [ -n "$main" ] && "$close_window" "$main"
  finish_program
  expect_status 0
  ;;

close_while_streaming)
  harness --test-page --device <<STEPS
wait window.pageScriptRan === true
$define_retry
await const refresh = new $bridge.Channel(); const errors = new $bridge.Channel(); const found = new Promise((r) => { refresh.onmessage = (ports) => { if (ports.some((p) => p.comPort === '\$PORT')) r(); }; }); const poll = window.retry(() => $bridge.invoke('poll_available_ports', { onRefresh: refresh, onError: errors })); await found; await $bridge.invoke('stop_task', { id: refresh.id }); await poll; return true;
# A device handshake can time out on a loaded machine; the page then asks again, as a user would.
await window.positions = 0; await $bridge.listen('axis-position-changed', () => { window.positions += 1; }); let connected = false; await $bridge.listen('connected-port-changed', (e) => { connected = e.payload.port !== null; }); for (let attempt = 0; attempt < 5 && !connected; attempt++) { await $bridge.invoke('connect_to_port', { port: '\$PORT' }); for (let i = 0; i < 300 && !connected; i++) { await new Promise((r) => setTimeout(r, 50)); } } return connected;
device-stream
wait window.positions > 100
close
STEPS
  expect_status 0
  ;;

setting_survives_close)
  harness --test-page <<STEPS
wait window.pageScriptRan === true
$define_retry
await await window.retry(() => $bridge.invoke('get_axes')); return true;
# Eight changes sent and the window closed at once, without waiting for any answer.
await for (let i = 0; i < 8; i++) { $bridge.invoke('update_axis_name', { axisIndex: i, name: 'Kept ' + i }); } return true;
close
STEPS
  expect_status 0
  harness --test-page <<STEPS
wait window.pageScriptRan === true
$define_retry
await const axes = await window.retry(() => $bridge.invoke('get_axes')); return axes.every((axis, i) => axis.name === 'Kept ' + i);
close
STEPS
  expect_status 0
  ;;

unsaved_setting_named_at_exit)
  harness --test-page <<STEPS
wait window.pageScriptRan === true
$define_retry
await await window.retry(() => $bridge.invoke('get_axes')); return true;
close
STEPS
  expect_status 0
  # Another program holds the file's write lock for the whole run, as a browser left
  # mid-transaction does: the change is answered, cannot be written, and is named at the exit.
  coproc holder { sqlite3 "$XDG_DATA_HOME/com.tarvimox.Scalvue/app.db"; }
  echo "BEGIN IMMEDIATE; SELECT 'held';" >&"${holder[1]}"
  read -r held <&"${holder[0]}"
  [ "$held" = held ] || fail "the lock was not taken"
  harness --test-page <<STEPS
wait window.pageScriptRan === true
$define_retry
await return (await window.retry(() => $bridge.invoke('update_axis_name', { axisIndex: 0, name: 'Locked out' }))) === null;
close
STEPS
  exec {holder[1]}>&-
  wait "$holder_PID"
  expect_status 0
  expect_out "ERROR Failed to persist axis 0 config before exit: the change is lost"
  ;;

web_process_restart)
  harness --test-page <<STEPS
wait window.pageScriptRan === true
$define_retry
await window.marker = 'old page'; await window.retry(() => $bridge.invoke('get_axes')); return true;
crash
wait window.pageScriptRan === true && window.marker === undefined
$define_retry
await const axes = await window.retry(() => $bridge.invoke('get_axes')); return axes.length === 8;
close
STEPS
  expect_status 0
  expect_out "The page's web process ended; loading the page again"
  ;;

*)
  fail "unknown scenario $scenario"
  ;;
esac

if [ "$failures" -eq 0 ]; then
  echo "scenario $scenario: passed"
  exit 0
fi
echo "scenario $scenario: $failures check(s) failed"
exit 1
