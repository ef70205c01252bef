#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace screenshots {

// One state of a window worth looking at. `show` builds the widget, brings
// it into the state and answers the top-level widget to capture (owned by
// the caller afterwards). Scenes register themselves from their own source
// file, so each window's scenes live beside nothing else.
struct Scene
{
    QString name;
    std::function<QWidget*()> show;
};

std::vector<Scene>& scenes();

struct SceneRegistrar
{
    SceneRegistrar(const QString& name, std::function<QWidget*()> show) { scenes().push_back({name, std::move(show)}); }
};

// Runs the event loop for `ms` so that animations and timers settle.
void settle(int ms = 400);

} // namespace screenshots
