// The name and version the front ends announce, written once.
#pragma once

// A literal, so that the quoted form below is joined at compile time.
#define MAVO_NAME "Mavo 0.9.2"

constexpr const char* ENGINE_NAME = MAVO_NAME;
constexpr const char* ENGINE_NAME_QUOTED = "\"" MAVO_NAME "\"";  // as xboard features give strings
