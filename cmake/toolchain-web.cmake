# WebAssembly with Emscripten (Debian package emscripten): mavo.js and mavo.wasm, run in a
# worker by the page in web/ or by web/mavo_node.mjs. Configure with -DBUILD_TESTING=OFF;
# the optimizer needs acorn, which Debian's node finds with NODE_PATH=/usr/share/nodejs.
find_program(MAVO_EMCC emcc REQUIRED)
# emcc (on Debian a wrapper linked from the bin directory) lives in Emscripten's own tree.
get_filename_component(MAVO_EMCC_REAL "${MAVO_EMCC}" REALPATH)
get_filename_component(MAVO_EMSCRIPTEN_ROOT "${MAVO_EMCC_REAL}" DIRECTORY)
include("${MAVO_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")
