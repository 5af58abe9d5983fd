# Sourced by the tests that run the program under a virtual X server.

. "$(dirname "${BASH_SOURCE[0]}")/../support/deadlines.sh"

# settle_screen <pid> <shot prefix> <out.png> [seconds between shots] [shots first]: waits until
# the screen stops changing (the same screen twice in a row, once the pages had time to come:
# after 5 shots 2 s apart unless told) and keeps it in <out.png>. False when the program <pid>
# ends first or the screen never settles.
settle_screen() {
  local pid="$1" prefix="$2" out="$3" pause="${4:-2}" first="${5:-5}" previous="" shot i
  for i in $(seq 1 "$(scaled 60)"); do
    sleep "$pause"
    kill -0 "$pid" 2> /dev/null || return 1
    shot="$prefix-$i.png"
    import -window root "$shot"
    if [ "$i" -gt "$first" ] && [ "$(compare -metric AE "$previous" "$shot" null: 2>&1)" = "0" ]; then
      cp "$shot" "$out"
      return 0
    fi
    previous="$shot"
  done
  return 1
}

# ended_within <pid> <seconds>: true as soon as the process <pid> has ended (looked at every
# 0.1 s), false when it still runs after <seconds>.
ended_within() {
  local pid="$1" i tries
  tries=$(scaled $(($2 * 10)))
  for ((i = 0; i < tries; i++)); do
    kill -0 "$pid" 2> /dev/null || return 0
    sleep 0.1
  done
  ! kill -0 "$pid" 2> /dev/null
}

# wait_until <seconds> <command> [args]: true as soon as the command succeeds (tried every 0.1 s),
# false when it still fails after <seconds>. For a state a busy machine reaches late.
wait_until() {
  local tries i
  tries=$(scaled $(($1 * 10)))
  shift
  for ((i = 0; i < tries; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  "$@"
}
