// Plain replay of a fuzz target, built with the project's normal compiler:
// every file of the folders given on the command line (the target's corpus
// and regression inputs; a file given itself is replayed too) goes through LLVMFuzzerTestOneInput once, in name
// order. A fault aborts the program (or, under the sanitizer builds, is
// reported by them), so CTest sees it as a failure.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size);

int main(int argc, char** argv)
{
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        if (std::filesystem::is_regular_file(argv[i], error)) {
            inputs.emplace_back(argv[i]); // one input, to reproduce a failure
            continue;
        }
        for (auto const& entry : std::filesystem::directory_iterator(argv[i], error)) {
            if (entry.is_regular_file()) {
                inputs.push_back(entry.path());
            }
        }
    }
    std::sort(inputs.begin(), inputs.end());
    for (auto const& path : inputs) {
        std::ifstream file(path, std::ios::binary);
        std::vector<uint8_t> const bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (!file.eof() && file.fail()) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::printf("replayed %zu inputs\n", inputs.size());
    // An empty corpus means the folders were not found: nothing was tested.
    return inputs.empty() ? 1 : 0;
}
