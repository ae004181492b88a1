/*
 * Checks the order in which a holder gives up an automation server and the library holding that
 * server's code: the server goes first, since its destructor lives in the module. The cases load a
 * small fixture library, call Teardown and ask the loader whether the module is still resident.
 * Each case has to end with the module unloaded, because the loader's state is shared by the whole
 * process.
 */
#include "ui/core/ServerHolder.h"

#include "Canvas/UI/support/SilentServer.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

bool ModuleLoaded()
{
    // RTLD_NOLOAD gives a handle only if the module is already resident, but that handle still
    // counts as a reference.
    void* module = dlopen(KV_HOLDER_FIXTURE, RTLD_NOW | RTLD_NOLOAD);
    // Gives back the reference just taken; otherwise asking would itself keep the module loaded.
    if (module != nullptr)
        dlclose(module);
    return module != nullptr;
}

std::unique_ptr<Util::DynamicLibrary> LoadFixture()
{
    auto library = std::make_unique<Util::DynamicLibrary>(String(KV_HOLDER_FIXTURE));
    EXPECT_TRUE(library->Load());
    return library;
}

using Create = TestAutomation::AutomationServer* (*)(void (*)(void*), void*);

struct Events {
    std::vector<std::string> seen;
    static void ServerDeleted(void* user)
    {
        static_cast<Events*>(user)->seen.push_back(ModuleLoaded() ? "server deleted, module loaded" : "too late");
    }
};

class Throwing : public SilentServer {
public:
    // Destructors are noexcept by default, so without noexcept(false) the throw would end in
    // std::terminate and never reach EXPECT_THROW.
    ~Throwing() noexcept(false) override { throw std::runtime_error("server teardown"); }
};

TEST(ServerHolderTest, TheServerGoesBeforeItsLibrary)
{
    ASSERT_FALSE(ModuleLoaded());
    // Declared before the holder so that it outlives the server, whose destructor writes to it.
    Events events;
    TestAutomation::ServerHolder holder;
    holder.library = LoadFixture();
    auto create = reinterpret_cast<Create>(holder.library->GetProcAddress(String("CreateAutomationServer")));
    ASSERT_NE(create, nullptr);
    holder.server.reset(create(&Events::ServerDeleted, &events));
    holder.Teardown();
    EXPECT_EQ(events.seen, std::vector<std::string> {"server deleted, module loaded"});
    EXPECT_FALSE(ModuleLoaded());
    EXPECT_EQ(holder.server, nullptr);
    EXPECT_EQ(holder.library, nullptr);
}

TEST(ServerHolderTest, WhatWasNeverStartedIsLeftAlone)
{
    // Never started: nothing to release. A library without a server, or one that never
    // loaded, is released alone.
    TestAutomation::ServerHolder idle;
    idle.Teardown();
    EXPECT_EQ(idle.library, nullptr);

    TestAutomation::ServerHolder libraryOnly;
    libraryOnly.library = LoadFixture();
    libraryOnly.Teardown();
    EXPECT_FALSE(ModuleLoaded());

    TestAutomation::ServerHolder notLoaded;
    notLoaded.library = std::make_unique<Util::DynamicLibrary>(String("libvesk-no-such-automation.so"));
    EXPECT_FALSE(notLoaded.library->Load());
    notLoaded.Teardown();
    EXPECT_EQ(notLoaded.library, nullptr);
}

TEST(ServerHolderTest, AModuleKeptByAnotherUserStaysLoaded)
{
    // A second reference, so that the holder's release lowers the count without unloading the
    // module.
    void* kept = dlopen(KV_HOLDER_FIXTURE, RTLD_NOW);
    ASSERT_NE(kept, nullptr);
    TestAutomation::ServerHolder holder;
    holder.library = LoadFixture();
    holder.Teardown();
    EXPECT_EQ(holder.library, nullptr);
    EXPECT_TRUE(ModuleLoaded());
    dlclose(kept);
    EXPECT_FALSE(ModuleLoaded());
}

TEST(ServerHolderTest, AThrowingServerStillReleasesTheLibrary)
{
    TestAutomation::ServerHolder holder;
    holder.library = LoadFixture();
    holder.server = std::make_unique<Throwing>();
    EXPECT_THROW(holder.Teardown(), std::runtime_error);
    EXPECT_EQ(holder.server, nullptr);
    EXPECT_EQ(holder.library, nullptr);
    EXPECT_FALSE(ModuleLoaded());
}

} // namespace
