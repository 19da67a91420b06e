#!/usr/bin/env bash
# Builds everything and runs every test (the window test under its own Xvfb), twice: in build/
# as the programs are shipped, and in build-asan/ with the address, undefined-behaviour and
# leak sanitizers (clang), where the fuzz programs are built too. Arguments go to both ctest
# runs (-R NAME, say).
#
# The printing tests print through a printer system of their own: a CUPS scheduler started
# here with a private configuration in build/print-system (socket, spool, logs), whose capture
# backend appends each job to the file its queue's device names (a report backend plays a
# printer in trouble). CUPS_SERVER points the tests at it and KAVRO_TEST_PRINT_CAPTURE names
# the folder their queues may capture into; the tests make their own queues. It is stopped by
# its process id however this ends.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ -DKAVRO_SANITIZE=ON -DKAVRO_FUZZ=ON >/dev/null
cmake --build build-asan

scheduler_pid= scheduler_scratch=
stop_print_scheduler() {
  if [ -n "$scheduler_pid" ]; then
    kill "$scheduler_pid" 2>/dev/null || true
    wait "$scheduler_pid" 2>/dev/null || true
    scheduler_pid=
  fi
  if [ -n "$scheduler_scratch" ]; then rm -rf "$scheduler_scratch"; fi
}
trap stop_print_scheduler EXIT
trap 'exit 130' INT TERM

# Writes the configuration into $1 and starts the scheduler there; CUPS_SERVER names its socket.
start_print_scheduler() {
  local dir=$1
  # A scheduler left by a run that was killed outright is stopped first, by its process id.
  if [ -f "$dir/scheduler.pid" ]; then
    local old_pid
    old_pid=$(cat "$dir/scheduler.pid")
    if tr '\0' ' ' <"/proc/$old_pid/cmdline" 2>/dev/null | grep -qF "$dir/conf/cupsd.conf"; then
      kill "$old_pid" 2>/dev/null || true
    fi
  fi
  rm -rf "$dir"
  mkdir -p "$dir"/{conf,log,spool/tmp,cache,state,bin/backend,capture}
  # The scheduler runs the backends as lp, which must reach the spool and the capture folder.
  if [ "$(id -u)" -eq 0 ] && ! runuser -u lp -- test -x "$dir"; then
    rm -rf "$dir"
    dir=$(mktemp -d /tmp/kavro-print-system-XXXXXX)
    scheduler_scratch=$dir
    chmod 755 "$dir"
    mkdir -p "$dir"/{conf,log,spool/tmp,cache,state,bin/backend,capture}
  fi
  local socket=$dir/cups.sock
  if ((${#socket} > 100)); then  # longer than a socket's name may be
    socket=$(mktemp -u /tmp/kavro-cups-XXXXXX.sock)
  fi
  local user group
  if [ "$(id -u)" -eq 0 ]; then
    user=lp group=lp  # the scheduler refuses to run its children as root
    chown lp:lp "$dir"/{spool,spool/tmp,cache,state}
  else
    user=$(id -un) group=$(id -gn)
  fi
  chmod 1777 "$dir/capture"
  # The system's helpers and two backends: capture:/PATH appends each job to PATH, and
  # report:REASON takes each job as a printer in trouble would, reporting that state reason.
  ln -s /usr/lib/cups/daemon /usr/lib/cups/notifier "$dir/bin/"
  cat > "$dir/bin/backend/capture" <<'EOF'
#!/bin/sh
[ $# -eq 0 ] && { echo 'direct capture "Unknown" "Capture into a file"'; exit 0; }
exec cat "${6:-/dev/stdin}" >> "${DEVICE_URI#capture:}"
EOF
  cat > "$dir/bin/backend/report" <<'EOF'
#!/bin/sh
[ $# -eq 0 ] && { echo 'direct report "Unknown" "Report a state reason"'; exit 0; }
echo "STATE: +${DEVICE_URI#report:}" >&2
EOF
  chmod 755 "$dir/bin/backend/capture" "$dir/bin/backend/report"
  cat > "$dir/conf/cupsd.conf" <<EOF
Listen $socket
LogLevel warn
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
  cat > "$dir/conf/cups-files.conf" <<EOF
User $user
Group $group
SystemGroup root
ServerRoot $dir/conf
ServerBin $dir/bin
CacheDir $dir/cache
StateDir $dir/state
RequestRoot $dir/spool
TempDir $dir/spool/tmp
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
FileDevice Yes
EOF
  cupsd -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
  scheduler_pid=$!
  echo "$scheduler_pid" >"$dir/scheduler.pid"
  export CUPS_SERVER=$socket KAVRO_TEST_PRINT_CAPTURE=$dir/capture
  for _ in $(seq 100); do
    if [ -S "$socket" ] && LC_ALL=C lpstat -r 2>/dev/null | grep -qx "scheduler is running"; then
      echo "print scheduler $scheduler_pid on $socket, capture folder $dir/capture"
      return 0
    fi
    kill -0 "$scheduler_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "the print scheduler did not start:" >&2
  cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
  return 1
}

start_print_scheduler "$PWD/build/print-system"
for build in build build-asan; do
  echo "== tests in $build"
  ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@"
done
