#pragma once

#include "app/AppScreen.h"
#include "model/Service.h"

#include <QString>
#include <QUuid>

#include <variant>

namespace tavorn {

// One line of "Desde la última vez": a symbol, a Spanish text, whether it is
// drawn in red, and where a click leads.
struct SinceItem
{
    // A page of the product, the production screen of a service, or any
    // screen of the main area.
    class Target final
    {
    public:
        enum class Case { page, service, screen };

        static Target page(const QUuid &id) { return Target(id); }
        static Target service(Service value) { return Target(value); }
        static Target screen(const AppScreen &value) { return Target(value); }

        Case type() const { return Case(m_payload.index()); }
        const QUuid *pageID() const { return std::get_if<QUuid>(&m_payload); }
        const Service *payloadService() const { return std::get_if<Service>(&m_payload); }
        const AppScreen *payloadScreen() const { return std::get_if<AppScreen>(&m_payload); }

        friend bool operator==(const Target &, const Target &) = default;

    private:
        using Payload = std::variant<QUuid, Service, AppScreen>;
        explicit Target(Payload payload) : m_payload(std::move(payload)) { }
        Payload m_payload;
    };

    QUuid id = QUuid::createUuid(); // new for every item built
    QString icon;
    QString text;
    bool bad = false;
    Target target = Target::screen(AppScreen::home());
};

} // namespace tavorn
