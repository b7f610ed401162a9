#!/usr/bin/env bash
# lichess-bot plays Mavo through its own mocked lichess, offline: one game under UCI and one
# under xboard, with the engine: block of the README (tools/lichess_bot_game.py). lichess-bot and
# python-chess are unpacked from ../shared/tools into build-clients/; the rest is Debian's
# python3-yaml, -requests, -backoff, -rich and -pytest, so Debian's own python3 runs it.
# Usage: tools/lichess_bot_check.sh [ENGINE]   (default build/mavo; about a minute)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
engine=$(realpath "${1:-build/mavo}")
[ -x "$engine" ] || { echo "lichess_bot_check: $engine is not an executable program"; exit 2; }
out=build-clients
mkdir -p "$out"
# Each archive unpacks into the folder of its name.
bot=$(basename ../shared/tools/lichess-bot-*.tar.gz .tar.gz)
pychess=$(basename ../shared/tools/python-chess-*.tar.gz .tar.gz)
rm -rf "${out:?}/$bot"
tar -xzf ../shared/tools/lichess-bot-*.tar.gz -C "$out"
[ -d "$out/$pychess" ] || tar -xzf ../shared/tools/python-chess-*.tar.gz -C "$out"
cp tools/lichess_bot_game.py "$out/$bot/test_bot/test_mavo.py"
cd "$out/$bot"
MAVO_ENGINE="$engine" MAVO_README="$root/README.md" PYTHONPATH="$PWD:$root/$out/$pychess" \
  timeout 600 /usr/bin/python3 -m pytest -p no:cacheprovider -q -s test_bot/test_mavo.py
