#!/usr/bin/env bash
# Makes resources/demo/kv3t-demo.wav, the programme the main job renders: a spoken phrase over
# a synthesised bass line and drums, with a quiet verse and a loud chorus, so that the leveler
# has something to do. Needs espeak-ng and sox (apt-get install espeak-ng sox).
set -euo pipefail
cd "$(dirname "$0")/.."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rate=44100

# Speech, quiet first and then loud, starting half a second in.
espeak-ng -v en-us -s 150 -w "$work/verse.wav" "This is the K V three T leveling amplifier."
espeak-ng -v en-us -s 150 -w "$work/chorus.wav" "Loud and proud, it holds the level steady."
sox "$work/verse.wav" -r $rate -c 1 "$work/verse44.wav" gain -n -20 pad 0.5
sox "$work/chorus.wav" -r $rate -c 1 "$work/chorus44.wav" gain -n -3
sox "$work/verse44.wav" "$work/chorus44.wav" "$work/speech.wav" pad 0 0.5

length=$(soxi -D "$work/speech.wav")

# A bass line of plucked notes, one per beat at 120 bpm.
notes=(E2 E2 G2 A2 E2 E2 D2 B1)
parts=()
for i in $(seq 0 15); do
    note=${notes[$((i % 8))]}
    sox -n -r $rate -c 1 "$work/bass$i.wav" synth 0.5 pluck "$note" fade 0 0.5 0.3 gain -n -14
    parts+=("$work/bass$i.wav")
done
sox "${parts[@]}" "$work/bass.wav"

# Drums: a kick on every beat and a noise snare on the off-beats.
sox -n -r $rate -c 1 "$work/kick.wav" synth 0.25 sine 90:40 fade 0 0.25 0.2 gain -n -10 pad 0 0.25
sox -n -r $rate -c 1 "$work/snare.wav" synth 0.12 whitenoise fade 0 0.12 0.1 gain -n -18 pad 0.25 0.13
sox -m "$work/kick.wav" "$work/snare.wav" "$work/beat.wav"
sox "$work/beat.wav" "$work/drums.wav" repeat 15

# Mix, trim to the speech, a little stereo width from a delayed copy on the right.
sox -m "$work/speech.wav" "$work/bass.wav" "$work/drums.wav" "$work/mono.wav" trim 0 "$length"
sox "$work/mono.wav" "$work/delayed.wav" delay 0.012
sox -M "$work/mono.wav" "$work/delayed.wav" -b 16 resources/demo/kv3t-demo.wav gain -n -1
soxi resources/demo/kv3t-demo.wav
