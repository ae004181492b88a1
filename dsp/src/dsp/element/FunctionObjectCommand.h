#pragma once

#include "dsp/element/DSPCommand.h"

#include <functional>
#include <utility>

namespace DSP {

// Runs a stored function once on the processing side, then dies.
class FunctionObjectCommand : public DSPCommand {
public:
    explicit FunctionObjectCommand(std::function<void()> function) : function_(std::move(function)) {}

    bool ExecuteOnProcessing() override
    {
        if (function_)
            function_();
        return false;
    }

private:
    std::function<void()> function_;
};

} // namespace DSP
