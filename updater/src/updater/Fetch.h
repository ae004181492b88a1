#pragma once

#include "kvbase/network/HttpQuery.h"
#include "kvbase/util/text/String.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Updater {

// How long a fetch waits for the server, and how often it looks at the request meanwhile.
struct UpdateCheckTiming {
    int32_t timeoutMs = 60000;
    unsigned pollMs = 10;
};

enum class FetchEnd { Done, Cancelled, Failed };

// One GET through the query, polled until it is over or cancelled ends it at once. Failed: the
// error holds the request's error text, or "Connection Error: %1" for a network exception.
FetchEnd FetchBytes(Network::HttpQuery& query, const String& url, const UpdateCheckTiming& timing,
                    const Platform::Http::Session::Options& http, const std::function<bool()>& cancelled,
                    std::vector<uint8_t>& bytes, String& error);

} // namespace Updater
