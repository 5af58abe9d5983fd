# Sourced by the test scripts: scaled <n> prints n stretched by ORINTHE_TEST_TIMEOUT_SCALE (a
# factor, 1 unless set), rounded up: the tries or seconds a wait gives a slow machine. A wait
# ends as soon as its state comes; the factor only bounds one that fails.
scaled() {
  awk -v n="$1" -v f="${ORINTHE_TEST_TIMEOUT_SCALE:-1}" \
    'BEGIN { if (f + 0 <= 0) f = 1; v = n * f; printf "%d\n", (v == int(v)) ? v : int(v) + 1 }'
}
