#pragma once

#include <QString>

// The main window's artwork and texts, compiled into the application
// library. Resources of a static library must be registered before use;
// every class that shows them calls ensureLoaded() first.
class ArtworkResources
{
public:
    static void ensureLoaded();
    // ":/mainwindow/<name>.svg"
    static QString image(const QString& name);
};
