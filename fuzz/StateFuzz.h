#pragma once

#include <cstddef>
#include <cstdint>

/** The state loader's fuzz target: its libFuzzer entry point and the seed writer. */
namespace stateFuzz
{
/** Writes the default state and every parameter at each end of its range as seed files into the folder. */
void writeSeeds (const char* folder);
} // namespace stateFuzz

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);
