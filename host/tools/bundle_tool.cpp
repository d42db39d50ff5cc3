// solitaire-bundle: compiles a directory of front-end files into an asset
// bundle the program links.
//
//   solitaire-bundle --input DIR --output DIR --name NAME --function NS::FN
//
// writes NAME.bin (packed keys and Brotli blobs), NAME.S (embeds NAME.bin
// with .incbin) and NAME.cpp (the perfect-hash index and NS::FN(), which
// returns the bundle), then prints one summary line.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "bundle_builder.h"

namespace fs = std::filesystem;
using namespace solitaire;

namespace {

struct Options {
    fs::path input;
    fs::path output;
    std::string name;
    std::string function;
};

int usage(const char* why) {
    std::cerr << "solitaire-bundle: " << why << "\n"
              << "usage: solitaire-bundle --input DIR --output DIR --name NAME --function NS::FN\n";
    return 2;
}

bool isIdentifier(std::string_view text) {
    if (text.empty() || (text[0] >= '0' && text[0] <= '9')) return false;
    for (char c : text) {
        bool ok = c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!ok) return false;
    }
    return true;
}

bool isQualifiedName(std::string_view text) {
    for (;;) {
        auto cut = text.find("::");
        if (!isIdentifier(text.substr(0, cut))) return false;
        if (cut == std::string_view::npos) return true;
        text.remove_prefix(cut + 2);
    }
}

Result<void> writeFile(const fs::path& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    if (!out) return fail("cannot write " + path.string());
    return {};
}

struct Output {
    fs::path path;
    std::string_view content;
};

// Each output is written whole to a temporary file beside it, and the files
// are renamed into place only once all are written. A run that is stopped
// part way therefore leaves every output either as it was or complete, never
// cut short, and leaves at least one output older than its inputs, so the
// next build runs the tool again.
Result<void> writeOutputs(const std::vector<Output>& outputs) {
    const std::string suffix = ".tmp" + std::to_string(::getpid());
    std::vector<fs::path> temporaries;
    auto discard = [&temporaries] {
        std::error_code ignored;
        for (const auto& path : temporaries) fs::remove(path, ignored);
    };
    for (const auto& output : outputs) {
        temporaries.push_back(output.path.string() + suffix);
        if (auto written = writeFile(temporaries.back(), output.content); !written) {
            discard();
            return written;
        }
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        std::error_code ec;
        fs::rename(temporaries[i], outputs[i].path, ec);
        if (ec) {
            discard();
            return fail("cannot replace " + outputs[i].path.string() + ": " + ec.message());
        }
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string_view flag = argv[i];
        if (i + 1 >= argc) return usage("missing value after an option");
        const char* value = argv[++i];
        if (flag == "--input") options.input = value;
        else if (flag == "--output") options.output = value;
        else if (flag == "--name") options.name = value;
        else if (flag == "--function") options.function = value;
        else return usage("unknown option");
    }
    if (options.input.empty() || options.output.empty()) return usage("--input and --output are required");
    if (!isIdentifier(options.name)) return usage("--name must be a C identifier");
    if (!isQualifiedName(options.function)) return usage("--function must be a qualified C++ name");

    auto files = bundle::readExportDirectory(options.input);
    if (!files) {
        std::cerr << "solitaire-bundle: " << files.error().message << "\n";
        return 1;
    }
    auto built = bundle::buildBundle(*files);
    if (!built) {
        std::cerr << "solitaire-bundle: " << built.error().message << "\n";
        return 1;
    }

    std::error_code ec;
    fs::create_directories(options.output, ec);
    const std::string symbol = options.name + "_data";
    const fs::path data = options.output / (options.name + ".bin");
    const std::string assembly = bundle::generateAssemblySource(symbol, data);
    const std::string index = bundle::generateIndexSource(*built, options.function, symbol);
    auto written = writeOutputs({
        {data, std::string_view(reinterpret_cast<const char*>(built->data.data()), built->data.size())},
        {options.output / (options.name + ".S"), assembly},
        {options.output / (options.name + ".cpp"), index},
    });
    if (!written) {
        std::cerr << "solitaire-bundle: " << written.error().message << "\n";
        return 1;
    }
    std::cout << "solitaire-bundle: " << options.name << ": " << bundle::summaryLine(*built) << std::endl;
    return 0;
}
