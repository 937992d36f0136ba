// Reads the VST3 module's factory directly through the SDK interfaces, as a host's
// plug-in scanner does, and checks the identity every host lists the plug-in under.

#include "host_fixture.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/vsttypes.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Steinberg;

namespace
{
    /** The module loaded and entered as a scanner does: ModuleEntry and ModuleExit on Linux,
        InitDll and ExitDll on Windows. */
    struct LoadedModule
    {
        explicit LoadedModule (const std::string& path)
        {
            if (! library.open (path))
                return;

           #if JUCE_WINDOWS
            if (auto* entry = reinterpret_cast<bool (*)()> (library.getFunction ("InitDll")))
                entered = entry();
           #else
            if (auto* entry = reinterpret_cast<bool (*) (void*)> (library.getFunction ("ModuleEntry")))
                entered = entry (library.getNativeHandle());
           #endif

            if (auto* get = reinterpret_cast<IPluginFactory* (*) ()> (library.getFunction ("GetPluginFactory")))
                factory = get();
        }

        ~LoadedModule()
        {
            if (factory != nullptr)
                factory->release();

            if (entered)
                if (auto* exitModule = reinterpret_cast<bool (*)()> (library.getFunction (exitFunction)))
                    exitModule();
        }

        bool isOpen() const { return library.getNativeHandle() != nullptr; }

       #if JUCE_WINDOWS
        static constexpr const char* exitFunction = "ExitDll";
       #else
        static constexpr const char* exitFunction = "ModuleExit";
       #endif

        juce::DynamicLibrary library;
        bool entered = false;
        IPluginFactory* factory = nullptr;
    };

    std::string toUtf8 (const Vst::TChar* text)
    {
        return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text))).toStdString();
    }
}

TEST (VST3Factory, ReportsTheIdentity)
{
    LoadedModule module (kv3tHost::binaryPath());
    ASSERT_TRUE (module.isOpen()) << kv3tHost::binaryPath();
    ASSERT_TRUE (module.entered);
    ASSERT_NE (module.factory, nullptr);

    PFactoryInfo factoryInfo {};
    ASSERT_EQ (module.factory->getFactoryInfo (&factoryInfo), kResultOk);
    EXPECT_STREQ (factoryInfo.vendor, ProductInfo::vendor);
    EXPECT_STREQ (factoryInfo.url, "");
    EXPECT_STREQ (factoryInfo.email, "");
    EXPECT_EQ (factoryInfo.flags, 16);

    ASSERT_EQ (module.factory->countClasses(), 2);

    IPluginFactory2* factory2 = nullptr;
    IPluginFactory3* factory3 = nullptr;
    ASSERT_EQ (module.factory->queryInterface (IPluginFactory2_iid, reinterpret_cast<void**> (&factory2)), kResultOk);
    ASSERT_EQ (module.factory->queryInterface (IPluginFactory3_iid, reinterpret_cast<void**> (&factory3)), kResultOk);

    // The identifiers 0xABCDEF01 0x9182FAEB (component) and 0xABCDEF01 0x1234ABCD (controller),
    // followed by the manufacturer and plug-in codes, "Qmrk" and "Kv3t". On Windows the SDK
    // lays them out in memory as COM does (its first eight bytes in three little-endian
    // fields), so the bytes are the platform's, as the SDK's own macro makes them.
    struct Expected
    {
        const char* category;
        TUID id;
    };

    const Expected classes[] = { { "Audio Module Class", INLINE_UID (0xABCDEF01, 0x9182FAEB, 0x516D726B, 0x4B763374) },
                                 { "Component Controller Class", INLINE_UID (0xABCDEF01, 0x1234ABCD, 0x516D726B, 0x4B763374) } };

    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (classes[i].category);

        PClassInfo2 info {};
        ASSERT_EQ (factory2->getClassInfo2 (i, &info), kResultOk);
        EXPECT_EQ (std::memcmp (info.cid, classes[i].id, 16), 0);
        EXPECT_STREQ (info.category, classes[i].category);
        EXPECT_STREQ (info.name, "KV-3T");
        EXPECT_EQ (info.cardinality, PClassInfo::kManyInstances);
        EXPECT_EQ (info.classFlags, 0u);
        EXPECT_STREQ (info.subCategories, "Fx");
        EXPECT_STREQ (info.vendor, ProductInfo::vendor);
        EXPECT_STREQ (info.version, ProductInfo::version);
        // The SDK version is whatever SDK the module was really built with.
        EXPECT_STREQ (info.sdkVersion, kVstVersionString);

        PClassInfoW wide {};
        ASSERT_EQ (factory3->getClassInfoUnicode (i, &wide), kResultOk);
        EXPECT_EQ (std::memcmp (wide.cid, classes[i].id, 16), 0);
        EXPECT_STREQ (wide.category, classes[i].category);
        EXPECT_EQ (toUtf8 (wide.name), "KV-3T");
        EXPECT_EQ (toUtf8 (wide.vendor), ProductInfo::vendor);
        EXPECT_EQ (toUtf8 (wide.version), ProductInfo::version);
        EXPECT_EQ (toUtf8 (wide.sdkVersion), kVstVersionString);
        EXPECT_STREQ (wide.subCategories, "Fx");
    }

    factory3->release();
    factory2->release();
}
