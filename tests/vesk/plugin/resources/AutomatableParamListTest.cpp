#include "vesk/plugin/RootEditorObjects.h"
#include "vesk/synth/VeskDSPSet.h"

#include "plugincore/preset/ParamSetImpl.h"

#include "dsp/element/ReferenceElementHost.h"

#include "kvbase/util/io/ResourceManager.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace {

// The table the product ships, as the resource archive holds it.
std::string ShippedTable()
{
    Util::ResourceManager resources;
    if (!resources.LoadEmbedded(String("KvResEmbed")))
        return std::string();
    const auto [data, size] = resources.Find(String("DSP/AutomatableParamList.txt"));
    return data ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
}

// Every row keeps its host index: a row the element set cannot resolve yet
// holds a place, so automation saved against later rows stays on them.
TEST(AutomatableParamListTest, EveryRowHasItsHostIndexOverTheElementSet)
{
    const std::string table = ShippedTable();
    ASSERT_FALSE(table.empty());
    DSP::ReferenceElementHost host;
    std::unique_ptr<DSP::DSPSet> set = DSP::Vesk::CreateDSPSet(nullptr, nullptr, &host, nullptr, 0,
                                                               UI::MakeEditorObjects);
    set->Configure(44100.0f, 1);

    const std::vector<DSP::ParamSetImpl::Row> rows = DSP::ParamSetImpl::ParseTable(*set, table.data(), table.size());
    ASSERT_EQ(rows.size(), 170u);
    DSP::ParamSetImpl params;
    params.Build(*set, table.data(), table.size());
    ASSERT_EQ(params.GetEntries().size(), 170u);

    unsigned resolved = 0;
    for (unsigned i = 0; i < rows.size(); ++i) {
        const DSP::ParamSetEntry& entry = params.GetEntries()[i];
        EXPECT_EQ(entry.displayName, rows[i].displayName) << i;
        const std::shared_ptr<DSP::Element> element = set->GetElement(rows[i].elementName);
        const bool exists = element && element->GetParamMap().count(rows[i].parameterId) != 0;
        const bool matches = std::visit([&](const auto& p) { return p.Matches(element.get(), rows[i].parameterId); },
                                        entry.param);
        const bool empty = std::visit([](const auto& p) { return p.GetImpl() == nullptr; }, entry.param);
        EXPECT_TRUE(exists ? matches : empty) << i << " " << rows[i].displayName;
        resolved += exists ? 1 : 0;
    }
    // Every row: the synthesizer's 129, the effects canopy's 39, the global gain
    // and the maximizer's amount.
    EXPECT_EQ(resolved, 170u);
    EXPECT_EQ(rows[0].displayName, "Macro 1");
    EXPECT_EQ(rows[169].parameterId, "ENV4_Release");
    EXPECT_EQ(params.IndexOf(set->GetElement(String("Vesk Element")).get(), String("LFO0_Rate")),
              checked_value<unsigned>(110u));
}

} // namespace
