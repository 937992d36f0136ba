// Reads the VST3 module's factory directly through the SDK interfaces, as a host's
// plug-in scanner does, and checks the identity every host lists the plug-in under.

#include "host_fixture.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/vsttypes.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cstring>
#include <string>

using namespace Steinberg;

namespace
{
    struct LoadedModule
    {
        explicit LoadedModule (const std::string& path)
            : handle (dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL))
        {
            if (handle == nullptr)
                return;

            if (auto* entry = reinterpret_cast<bool (*) (void*)> (dlsym (handle, "ModuleEntry")))
                entered = entry (handle);

            if (auto* get = reinterpret_cast<IPluginFactory* (*) ()> (dlsym (handle, "GetPluginFactory")))
                factory = get();
        }

        ~LoadedModule()
        {
            if (factory != nullptr)
                factory->release();

            if (handle != nullptr)
            {
                if (entered)
                    if (auto* exitModule = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit")))
                        exitModule();

                dlclose (handle);
            }
        }

        void* handle = nullptr;
        bool entered = false;
        IPluginFactory* factory = nullptr;
    };

    std::string toUtf8 (const Vst::TChar* text)
    {
        return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text))).toStdString();
    }

    std::array<unsigned char, 16> classId (const unsigned char (&prefix)[8])
    {
        std::array<unsigned char, 16> id {};
        std::memcpy (id.data(), prefix, 8);
        std::memcpy (id.data() + 8, "QmrkKv3t", 8);
        return id;
    }
}

TEST (VST3Factory, ReportsTheIdentity)
{
    LoadedModule module (kv3tHost::binaryPath());
    ASSERT_NE (module.handle, nullptr) << dlerror();
    ASSERT_TRUE (module.entered);
    ASSERT_NE (module.factory, nullptr);

    PFactoryInfo factoryInfo {};
    ASSERT_EQ (module.factory->getFactoryInfo (&factoryInfo), kResultOk);
    EXPECT_STREQ (factoryInfo.vendor, "Quillmark");
    EXPECT_STREQ (factoryInfo.url, "");
    EXPECT_STREQ (factoryInfo.email, "");
    EXPECT_EQ (factoryInfo.flags, 16);

    ASSERT_EQ (module.factory->countClasses(), 2);

    IPluginFactory2* factory2 = nullptr;
    IPluginFactory3* factory3 = nullptr;
    ASSERT_EQ (module.factory->queryInterface (IPluginFactory2_iid, reinterpret_cast<void**> (&factory2)), kResultOk);
    ASSERT_EQ (module.factory->queryInterface (IPluginFactory3_iid, reinterpret_cast<void**> (&factory3)), kResultOk);

    const unsigned char componentPrefix[8] = { 0xAB, 0xCD, 0xEF, 0x01, 0x91, 0x82, 0xFA, 0xEB };
    const unsigned char controllerPrefix[8] = { 0xAB, 0xCD, 0xEF, 0x01, 0x12, 0x34, 0xAB, 0xCD };

    struct Expected
    {
        const char* category;
        std::array<unsigned char, 16> id;
    };

    const Expected classes[] = { { "Audio Module Class", classId (componentPrefix) },
                                 { "Component Controller Class", classId (controllerPrefix) } };

    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (classes[i].category);

        PClassInfo2 info {};
        ASSERT_EQ (factory2->getClassInfo2 (i, &info), kResultOk);
        EXPECT_EQ (std::memcmp (info.cid, classes[i].id.data(), 16), 0);
        EXPECT_STREQ (info.category, classes[i].category);
        EXPECT_STREQ (info.name, "KV-3T");
        EXPECT_EQ (info.cardinality, PClassInfo::kManyInstances);
        EXPECT_EQ (info.classFlags, 0u);
        EXPECT_STREQ (info.subCategories, "Fx");
        EXPECT_STREQ (info.vendor, "Quillmark");
        EXPECT_STREQ (info.version, "0.1.0");
        // The SDK version is whatever SDK the module was really built with.
        EXPECT_STREQ (info.sdkVersion, kVstVersionString);

        PClassInfoW wide {};
        ASSERT_EQ (factory3->getClassInfoUnicode (i, &wide), kResultOk);
        EXPECT_EQ (std::memcmp (wide.cid, classes[i].id.data(), 16), 0);
        EXPECT_STREQ (wide.category, classes[i].category);
        EXPECT_EQ (toUtf8 (wide.name), "KV-3T");
        EXPECT_EQ (toUtf8 (wide.vendor), "Quillmark");
        EXPECT_EQ (toUtf8 (wide.version), "0.1.0");
        EXPECT_EQ (toUtf8 (wide.sdkVersion), kVstVersionString);
        EXPECT_STREQ (wide.subCategories, "Fx");
    }

    factory3->release();
    factory2->release();
}
