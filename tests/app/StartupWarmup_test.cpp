#include "TestApp.h"

#include "app/Startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPluginLoader>

#include <gtest/gtest.h>

#include <link.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

constexpr const char* kReaderInterface = "org.qt-project.Qt.QImageIOHandlerFactoryInterface";

std::string Canonical(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::canonical(path, ec);
    return ec ? path : p.string();
}

std::set<std::string> MappedLibraries() {
    std::set<std::string> out;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<std::set<std::string>*>(data)->insert(Canonical(info->dlpi_name));
            return 0;
        },
        &out);
    return out;
}

std::set<std::string> PictureReaderPlugins() {
    std::set<std::string> out;
    for (const QString& folder : QCoreApplication::libraryPaths()) {
        const QDir dir(folder + QStringLiteral("/imageformats"));
        for (const QString& name : dir.entryList({QStringLiteral("*.so")}, QDir::Files)) {
            // Read from the file without loading it.
            const QPluginLoader plugin(dir.filePath(name));
            if (plugin.metaData().value(QStringLiteral("IID")).toString() != QLatin1String(kReaderInterface))
                continue;
            out.insert(Canonical(QFile::encodeName(dir.filePath(name)).toStdString()));
        }
    }
    return out;
}

// Start-up loads Qt's picture-reader plugins on a helper thread, before the
// launch events open the first window, whose menu bar would otherwise load
// every one of them on the main thread.
TEST(StartupWarmup, PictureReaderPluginsAreLoadedWhenTheLaunchEventsCome) {
    ASSERT_NE(TestApp(), nullptr);
    _AwaitStartupWarmup();
    const std::set<std::string> plugins = PictureReaderPlugins();
    ASSERT_FALSE(plugins.empty());
    const std::set<std::string> mapped = MappedLibraries();
    for (const std::string& plugin : plugins) EXPECT_EQ(mapped.count(plugin), 1u) << plugin;
}

}  // namespace
