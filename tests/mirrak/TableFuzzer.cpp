// libFuzzer entry: every reader of outside or embedded table text on the same input.
#include "tests/mirrak/TableProperties.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const std::string_view text (reinterpret_cast<const char*> (data), size);
    for (const auto& fault : {mirrak::testing::checkLookMerge (text), mirrak::testing::checkSettings (text),
                              mirrak::testing::checkDesign (text)})
        if (!fault.empty())
        {
            std::fprintf (stderr, "%s\n", fault.c_str());
            std::abort();
        }
    return 0;
}
