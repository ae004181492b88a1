#pragma once

#include <string>
#include <vector>

namespace PluginHost {

// Interleaved frames as a 32-bit float WAV file. False with libsndfile's reason.
bool WriteWav(const std::string& path, const std::vector<float>& frames, int channels, int rate, std::string& error);

// A sample file's own rate, which its selection's frames count by. False when it does not open.
bool ReadSampleRate(const std::string& path, double& rate);

} // namespace PluginHost
