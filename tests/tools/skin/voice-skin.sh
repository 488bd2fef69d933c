#!/bin/sh
# voice-skin.sh <skin-maker> <directory> [skin-maker options]
#
# Draws a skin with the skin maker while a stand-in for espeak-ng is on the
# path: it logs each voice and text it is asked to say (said.log) and writes
# one fixed recording (said.wav). Leaves the skin in <directory>/client.
set -eu
maker=$1
dir=$2
shift 2
rm -rf "$dir"
mkdir -p "$dir/bin"
# The recording: a quarter of a second of a swelling tone, 16-bit mono.
python3 - "$dir/said.wav" <<'EOF'
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(22050)
    w.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(i * 0.05) * math.sin(i * math.pi / 4000)))
                           for i in range(4000)))
EOF
cat > "$dir/bin/espeak-ng" <<EOF
#!/bin/sh
voice=; out=; for a; do text=\$a; done
while [ \$# -gt 0 ]; do case "\$1" in -v) voice=\$2; shift;; -w) out=\$2; shift;; esac; shift; done
echo "\$voice|\$text" >> '$dir/said.log'
cp '$dir/said.wav' "\$out"
EOF
chmod +x "$dir/bin/espeak-ng"
PATH="$dir/bin:$PATH" exec "$maker" "$@" "$dir/client"
