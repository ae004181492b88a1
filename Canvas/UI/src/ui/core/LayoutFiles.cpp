#include "ui/core/LayoutFiles.h"

namespace UI {

namespace {

LayoutLoader& Loader()
{
    static LayoutLoader loader;
    return loader;
}

LayoutWriter& Writer()
{
    static LayoutWriter writer;
    return writer;
}

} // namespace

bool LoadLayoutWithOverride(const String& folder, const String& path, Frame*, Window* window)
{
    return Loader() ? Loader()(folder, path, window) : false;
}

bool SaveXmlFile(const String& folder, const String& path, Frame*, Window* window, bool saveChildrenFully)
{
    return Writer() ? Writer()(folder, path, window, saveChildrenFully) : false;
}

void SetLayoutLoaderForTesting(LayoutLoader loader) { Loader() = std::move(loader); }

void SetLayoutWriterForTesting(LayoutWriter writer) { Writer() = std::move(writer); }

} // namespace UI
