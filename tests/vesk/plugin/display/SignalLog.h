#pragma once

#include <boost/signals2/signal.hpp>

#include <string>
#include <vector>

namespace DisplayTest {

// The names of the watched signals in the order they fired.
class SignalLog {
public:
    void Watch(boost::signals2::signal<void()>& signal, const std::string& name)
    {
        connections_.emplace_back(signal.connect([this, name] { fired.push_back(name); }));
    }

    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(fired);
        return taken;
    }

    std::vector<std::string> fired;

private:
    std::vector<boost::signals2::scoped_connection> connections_;
};

} // namespace DisplayTest
