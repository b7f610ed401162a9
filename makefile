# For OpenBench's workers and anyone who prefers make: `make -j EXE=<name> CXX=<compiler>`
# builds the release engine through CMake (trained on the bench, as the README's command
# builds it) and writes it beside this file as <name>.
#
#   make                          ./mavo with g++ (make's default CXX)
#   make -j EXE=mavo-x CXX=clang++

EXE ?= mavo
ROOT := $(patsubst %/,%,$(dir $(abspath $(lastword $(MAKEFILE_LIST)))))
# One build folder per compiler: a CMake build keeps the compiler it was configured with.
BUILD := $(ROOT)/build-make-$(notdir $(CXX))
ifeq ($(OS),Windows_NT)
  # Not Visual Studio's generator, which would not take CXX.
  GENERATOR := -G "MinGW Makefiles"
  BUILT := $(BUILD)/mavo.exe
else
  GENERATOR :=
  BUILT := $(BUILD)/mavo
endif

.PHONY: all clean
all:
	cmake -S "$(ROOT)" -B "$(BUILD)" $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_CXX_COMPILER="$(CXX)"
	+cmake --build "$(BUILD)"
	cmake -E copy "$(BUILT)" "$(ROOT)/$(EXE)"

clean:
	cmake -E rm -rf "$(ROOT)"/build-make-*
