#!/usr/bin/env bash
# Builds Mavo for the browser and lays out the page in web/dist, ready to serve:
#   bash web/build.sh        (then: python3 web/serve.py)
# Needs Debian's emscripten and node-acorn, and npm; the libraries come from the lock file.
set -euo pipefail
web=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$web")
build=${MAVO_WEB_BUILD:-$root/build-web}

# The optimizer runs under the machine's node and needs Debian's acorn.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
mkdir -p "$build"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-web.cmake" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF > "$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j "${JOBS:-4}"

[ -d "$web/node_modules" ] || (cd "$web" && npm ci --no-audit --no-fund)

# Only what the page loads: the engine, our files, the libraries' modules and assets.
dist=$web/dist
rm -rf "$dist"
mkdir -p "$dist/lib" "$dist/assets/pieces" "$dist/assets/extensions"
cp "$build/mavo.js" "$build/mavo.wasm" "$dist/"
cp "$web"/src/* "$dist/"
mkdir -p "$dist/lib/chessops"
cp "$web"/node_modules/chessops/dist/esm/*.js "$dist/lib/chessops/"
cp "$web/node_modules/@badrap/result/dist/mjs/index.mjs" "$dist/lib/result.mjs"
board=$web/node_modules/cm-chessboard
mkdir -p "$dist/lib/cm-chessboard"
cp -r "$board/src" "$dist/lib/cm-chessboard/"
find "$dist/lib/cm-chessboard/src/extensions" -mindepth 1 -maxdepth 1 ! -name markers ! -name arrows ! -name promotion-dialog -exec rm -r {} +
find "$dist/lib/cm-chessboard" -name '*.md' -delete
cp "$board/assets/chessboard.css" "$dist/assets/"
cp "$board/assets/pieces/standard.svg" "$dist/assets/pieces/"
for extension in markers arrows promotion-dialog; do
  mkdir -p "$dist/assets/extensions/$extension"
  cp "$board/assets/extensions/$extension"/*.css "$board/assets/extensions/$extension"/*.svg "$dist/assets/extensions/$extension/" 2>/dev/null || true
done
find "$dist" -name '*.map' -delete

# The service worker's list of the page's files, and a version that changes with any of them.
files=$(cd "$dist" && find . -type f ! -name sw.js | sed 's|^\./||' | LC_ALL=C sort)
version=$(cd "$dist" && cat $files | sha256sum | cut -c1-16)
list=$(printf '"./"'; for f in $files; do printf ', "%s"' "$f"; done)
sed -i "s|'@FILES@'|[$list]|; s|@VERSION@|$version|" "$dist/sw.js"
echo "page in $dist"
