// Runs the state fuzz target over files: each argument is a file or a folder of files (not
// recursive). Prints the number of inputs run; any failed check aborts. Used where libFuzzer is
// not available (gcc) and in the sanitizer stage.
//   state_fuzz_replay PATH...
//   state_fuzz_replay --write-seeds FOLDER

#include "fuzz/StateFuzz.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main (int argc, char** argv)
{
    namespace fs = std::filesystem;
    if (argc == 3 && std::string (argv[1]) == "--write-seeds")
    {
        stateFuzz::writeSeeds (argv[2]);
        return 0;
    }

    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i)
    {
        const fs::path path (argv[i]);
        if (fs::is_directory (path))
        {
            for (const auto& entry : fs::directory_iterator (path))
                if (entry.is_regular_file())
                    files.push_back (entry.path());
        }
        else
        {
            files.push_back (path);
        }
    }
    std::sort (files.begin(), files.end());
    LLVMFuzzerInitialize (&argc, &argv);
    if (files.empty())
    {
        std::fprintf (stderr, "state_fuzz_replay: no input files\n");
        return 1;
    }

    for (const auto& file : files)
    {
        std::ifstream in (file, std::ios::binary);
        const std::vector<char> bytes ((std::istreambuf_iterator<char> (in)),
                                       std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput (reinterpret_cast<const std::uint8_t*> (bytes.data()), bytes.size());
    }
    std::printf ("state_fuzz_replay: %zu inputs, every check held\n", files.size());
    return 0;
}
