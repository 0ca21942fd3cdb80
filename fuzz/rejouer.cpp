// Replays saved inputs through the fuzz target without libFuzzer: every file of the folders
// (or the files) given. A broken invariant aborts, which fails the test.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Defined by the fuzz target linked into this program, called here once per input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille);

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> fichiers;
    for (int i = 1; i < argc; ++i) {
        if (std::filesystem::is_directory(argv[i])) {
            for (const auto& e : std::filesystem::directory_iterator(argv[i]))
                if (e.is_regular_file() && e.path().filename().string().front() != '.') fichiers.push_back(e.path());
        } else {
            fichiers.push_back(argv[i]);
        }
    }
    // Sorted so the inputs replay in the same order on every run.
    std::sort(fichiers.begin(), fichiers.end());
    for (const auto& f : fichiers) {
        std::ifstream entree(f, std::ios::binary);
        if (!entree) {
            std::fprintf(stderr, "cannot read %s\n", f.c_str());
            // One unreadable file stops the whole replay.
            return 1;
        }
        const std::string octets(std::istreambuf_iterator<char>(entree), {});
        std::printf("%s (%zu bytes)\n", f.filename().c_str(), octets.size());
        // Flushed before the call, so that if the target aborts, the last name printed is the
        // input that broke it.
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(octets.data()), octets.size());
    }
    std::printf("%zu inputs replayed\n", fichiers.size());
    return 0;
}
