// A deterministic stand-in for libFuzzer: runs a fuzz target over its seed files, every
// truncation of them and a fixed series of mutations, so the target stays built and tried.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

// Reads the files named on the command line, or lying directly in a named directory, into byte
// vectors and feeds them to the fuzz target through Run in one process. The target's return value
// is dropped, so a finding shows only when the target ends the process; reaching the final message
// means that no input did. Mutate draws from the one generator main owns, so each mutated input
// depends on the seed order and on all draws before it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace
{
using Bytes = std::vector<uint8_t>;

// A total shared by all seeds: with 7 seeds the first four get 429 mutated inputs each, the others
// 428.
constexpr size_t kMutationsPerRun = 3000;
constexpr size_t kMaxTruncatedSeed = 4096;

void Run(const Bytes& input)
{
    // An empty vector has no data pointer: hand the target a valid one anyway.
    static const uint8_t empty = 0;
    LLVMFuzzerTestOneInput(input.empty() ? &empty : input.data(), input.size());
}

Bytes Mutate(const Bytes& seed, std::mt19937& random)
{
    Bytes bytes = seed;
    // The guard keeps n == 0 from being a division by zero.
    auto pick = [&](size_t n) { return n == 0 ? size_t(0) : size_t(random() % n); };
    const int mutations = 1 + int(random() % 4);
    for (int m = 0; m < mutations; ++m)
    {
        switch (random() % 6)
        {
        case 0: // a bit flip
            if (!bytes.empty())
                bytes[pick(bytes.size())] ^= uint8_t(1u << (random() % 8));
            break;
        case 1: // a byte set to a boundary value
        {
            static const uint8_t values[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, '-', '/', '0', ' ', '\n'};
            if (!bytes.empty())
                bytes[pick(bytes.size())] = values[random() % std::size(values)];
            break;
        }
        case 2: // a run of random bytes
        {
            const size_t at = pick(bytes.size() + 1);
            const size_t length = 1 + random() % 8;
            // Clipped at the end: with 10 bytes, at 7 and length 8, only bytes 7 to 9 change; at
            // == size changes none.
            for (size_t i = at; i < std::min(bytes.size(), at + length); ++i)
                bytes[i] = uint8_t(random());
            break;
        }
        case 3: // a truncation
            bytes.resize(pick(bytes.size() + 1));
            break;
        case 4: // a piece copied elsewhere
            if (!bytes.empty())
            {
                const size_t from = pick(bytes.size());
                const size_t length = 1 + pick(std::min<size_t>(bytes.size() - from, 64));
                // Copied out first, because insert must not be given iterators into the vector it
                // grows.
                const Bytes piece(bytes.begin() + long(from), bytes.begin() + long(from + length));
                bytes.insert(bytes.begin() + long(pick(bytes.size() + 1)), piece.begin(), piece.end());
            }
            break;
        default: // a 32-bit field set to a huge value
            if (bytes.size() >= 4)
            {
                const size_t at = pick(bytes.size() - 3);
                // The shift applies to the second value only, which thus ranges from 0x7FFFFFFF
                // down to 0xFF (shift 23); the bytes are stored lowest first.
                const uint32_t value = (random() % 2) ? 0xFFFFFFFFu : 0x7FFFFFFFu >> (random() % 24);
                for (int i = 0; i < 4; ++i)
                    bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
            }
            break;
        }
    }
    return bytes;
}

std::vector<Bytes> ReadSeeds(int argc, char** argv)
{
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i)
    {
        const std::filesystem::path path = argv[i];
        if (std::filesystem::is_directory(path))
        {
            for (const auto& entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        }
        else if (std::filesystem::is_regular_file(path))
            files.push_back(path);
    }
    // Directory iteration has no specified order; without the sort, runs could pair seeds and
    // mutations differently.
    std::sort(files.begin(), files.end());
    std::vector<Bytes> seeds;
    for (const auto& file : files)
    {
        std::ifstream stream(file, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }
    return seeds;
}
} // namespace

int main(int argc, char** argv)
{
    const std::vector<Bytes> seeds = ReadSeeds(argc, argv);
    // The modulo by seeds.size() below needs at least one seed.
    if (seeds.empty())
    {
        std::fprintf(stderr, "No seed files found.\n");
        return 1;
    }
    size_t runs = 0;
    for (const Bytes& seed : seeds)
    {
        Run(seed);
        ++runs;
        // The cost grows with the square of the size: 4096 bytes already mean 4096 extra runs.
        if (seed.size() <= kMaxTruncatedSeed)
        {
            for (size_t length = 0; length < seed.size(); ++length, ++runs)
                Run(Bytes(seed.begin(), seed.begin() + long(length)));
        }
    }
    std::mt19937 random(20240607u);
    for (size_t i = 0; i < kMutationsPerRun; ++i, ++runs)
        Run(Mutate(seeds[i % seeds.size()], random));
    std::printf("%zu seeds, %zu runs without a finding\n", seeds.size(), runs);
    return 0;
}
