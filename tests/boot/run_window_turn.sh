#!/bin/sh
# Runs the recorded boot with the stick full right from poll 100, takes the scene object's yaw step
# a frame (from its object passes) while it is held, and runs the window boot holding the stick key,
# which must turn the object by that same step.
#   run_window_turn.sh RECORDED WINDOW_RUNNER [WINDOW ARGUMENTS...]
recorded="$1"
shift
step=$("$recorded" --image scene --frames 160 --input 100:0:1:0 |
  awk '/^boot: pass/ { for (i = 1; i < NF; i++) if ($i == "yaw") y = $(i + 1);
         if ($3 > 120 && prev != "" && y != "-" && prev != "-") last = y - prev; prev = y }
       END { print last }')
if [ -z "$step" ] || [ "$step" -eq 0 ]; then
  echo "run_window_turn: the recorded run shows no turn"
  exit 1
fi
echo "run_window_turn: the recorded run turns by $step a frame"
exec "$@" --turn-step "$step"
