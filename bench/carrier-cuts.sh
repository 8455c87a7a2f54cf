#!/bin/sh
# Cuts a whole call at hundreds of moments (caller side closed, SIGHUP,
# SIGTERM) and checks each time that the door ended within 2 s with its drop
# file and the shared files whole. Usage: bench/carrier-cuts.sh [build] [cuts]
set -eu
build=${1:-build}
SLAMBO_CUT_POINTS=${2:-300} exec "$build/tests/e2e-carrier-cut-test"
