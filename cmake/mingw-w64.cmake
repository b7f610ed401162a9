# Shared part of the two Windows cross toolchains; MAVO_MINGW_TRIPLET names the compiler.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${MAVO_MINGW_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${MAVO_MINGW_TRIPLET}-g++)
set(CMAKE_RC_COMPILER ${MAVO_MINGW_TRIPLET}-windres)

# Build tools come from the host; libraries, headers and packages only from the target, so
# that a Linux library is never linked into mavo.exe.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
