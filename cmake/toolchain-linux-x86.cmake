# Linux 32-bit x86 with the host compiler and -m32 (Debian package g++-multilib).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -m32)
# Otherwise CMake may take the host's directory for 64-bit libraries, and link a 64-bit gtest.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
