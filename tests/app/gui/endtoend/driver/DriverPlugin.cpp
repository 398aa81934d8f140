// A Qt input plugin that the end-to-end test loads into the real desktop
// program (QT_PLUGIN_PATH and QT_QPA_GENERIC_PLUGINS=quorvane-journey:FILE),
// so that the program itself carries no test code. Qt creates it while the
// application starts; it drives the program's windows from the event loop.

#include "Itinerary.h"
#include "Journey.h"

#include <QGenericPlugin>

#include <cstdio>

namespace EndToEnd {

class DriverPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "driver.json")

public:
    QObject* create(const QString& key, const QString& itineraryFile) override {
        if (key.compare(QLatin1String("quorvane-journey"), Qt::CaseInsensitive) != 0)
            return nullptr;
        const Itinerary way = Itinerary::read(itineraryFile);
        if (way.log.isEmpty()) {
            std::fprintf(stderr, "journey: cannot read the itinerary %s\n",
                         qPrintable(itineraryFile));
            return nullptr;
        }
        // Owned by the application, which deletes it when it ends.
        auto* journey = new Journey(way.log, way.screenshot, way.limitSeconds * 1000);
        if (way.plan == QLatin1String("visit"))
            planVisit(*journey);
        else
            planDesktopJourney(*journey, way);
        journey->start();
        return journey;
    }
};

} // namespace EndToEnd

#include "DriverPlugin.moc"
