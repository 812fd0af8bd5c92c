// The media module's entry: its backend, built on libmpv and FFmpeg.
#include "kit/MediaBackend.h"
#include "media/AudioConversion.h"
#include "media/MpvMovieEngine.h"

namespace {

class ModuleBackend final : public MediaBackend {
public:
    std::unique_ptr<MovieEngine> CreateMovieEngine() override { return MpvMovieEngine::Create(); }
    bool CanWriteM4A() override { return AudioConversion::CanWriteM4A(); }
    bool ConvertToM4A(const std::string& input, const std::string& output, std::string& error) override {
        return AudioConversion::ConvertToM4A(input, output, error);
    }
    bool HasAudioStream(const std::string& input) override { return AudioConversion::HasAudioStream(input); }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) MediaBackend* BrisquelMediaBackend(int version) {
    static ModuleBackend backend;
    return version == MediaBackend::kVersion ? &backend : nullptr;
}
