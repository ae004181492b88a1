// A pool's sample brought in through the host state chunk, as a reopened project does: its
// clip's temporary file goes to the system temporary folder.
#include "vesk/plugin/plugin/PluginHostFixture.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"

#include "vesk/synth/element/VeskElement.h"

#include "Scene.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

namespace {

// Inherits the host fixture, so the tests call Create, Save and State directly on their one
// instance.
class PluginPoolTempFolderTest : public ::testing::Test, public PluginHostFixture {
protected:
    void SetUp() override
    {
        std::vector<float> tone(4410);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = 0.5f * std::sin(float(i) * 0.06f);
        sample = SampleTest::WriteWav(folder, "tone.wav", {tone, tone}, 44100);
        ASSERT_EQ(Create(), kPluginOk);
    }

    // The instance's own chunk with pool 0 holding the sample.
    std::vector<uint8_t> SceneChunk()
    {
        // Only pool 0's part is replaced. The other parts come from the instance's own save, so a
        // restore changes nothing else.
        std::vector<std::vector<uint8_t>> parts;
        EXPECT_TRUE(PluginHost::SplitChunk(Save(), parts));
        PluginHost::Scene scene;
        scene.samplePath = sample.CStr();
        std::string error;
        EXPECT_TRUE(PluginHost::ReplacePoolZero(parts, PluginHost::WritePoolState(scene), error)) << error;
        return PluginHost::JoinChunk(parts);
    }

    // Null when there is no synthesizer element. The failure test also expects null while pool 0
    // has no sample.
    std::shared_ptr<const String> PoolZeroPath()
    {
        for (const auto& [name, element] : Instance().GetTransform()->GetDSPSet()->GetElements())
            if (auto* synth = dynamic_cast<DSP::Vesk::VeskElement*>(element.get()))
                return synth->GetPoolFilePath(0);
        return nullptr;
    }

    FileTestSupport::ScratchFolder folder;
    String sample;
    // The effective user id in the name gives each user a separate folder below a shared temporary
    // one.
    const std::string privateName = "Velmar-" + std::to_string(::geteuid());
};

TEST_F(PluginPoolTempFolderTest, TheClipsTemporaryFileLivesInAPrivateFolderUnderTMPDIR)
{
    // The folder TMPDIR names has to exist before the restore; the next test shows that a restore
    // fails when it does not.
    std::filesystem::create_directories(folder.Get() / "tmp");
    const FileTestSupport::ScopedEnv tmp("TMPDIR", folder.Std("tmp"));
    std::vector<uint8_t> chunk = SceneChunk();
    ASSERT_EQ(State(kStateRestore, &chunk).failed, 0);
    ASSERT_NE(PoolZeroPath(), nullptr);
    EXPECT_EQ(*PoolZeroPath(), sample);

    const std::filesystem::path own = folder.Get() / "tmp" / privateName;
    struct stat info {};
    // lstat does not follow links, so a symbolic link to a directory would fail the directory
    // check below.
    ASSERT_EQ(::lstat(own.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    size_t files = 0;
    // rfind with position 0 matches only at the start of the name, and each match adds 1 to the
    // count.
    for (const auto& entry : std::filesystem::directory_iterator(own))
        files += entry.path().filename().string().rfind("KvVelmar", 0) == 0;
    EXPECT_GE(files, 1u);
}

TEST_F(PluginPoolTempFolderTest, ASceneWhoseTemporaryFolderCannotBeMadeFailsAndChangesNothing)
{
    // Taken before the failing restore, as the state the instance must still have afterwards.
    const std::vector<uint8_t> before = Save();
    const FileTestSupport::ScopedEnv tmp("TMPDIR", folder.Std("missing/deeper"));
    std::vector<uint8_t> chunk = SceneChunk();
    const KvStateRecord restore = State(kStateRestore, &chunk);
    // The call itself succeeds; the failure is reported in the record's flag alone.
    EXPECT_EQ(lastStatus, kPluginOk);
    EXPECT_EQ(restore.failed, 1);
    EXPECT_EQ(Save(), before);
    EXPECT_EQ(PoolZeroPath(), nullptr);
}

} // namespace
