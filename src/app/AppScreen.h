#pragma once

#include "model/PageKind.h"
#include "model/Service.h"

#include <QHashFunctions>
#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

namespace tavorn {

// What the main area shows while no page is open (AppState::Screen). Two
// screens are equal when case and payload are equal.
class AppScreen final
{
public:
    enum class Case {
        home,
        connect,
        service, // a Service
        design, // a Figma file key
        sketches,
        ideas,
        board,
        research,
        researchQuestion, // a page id
        workshop, // a spec's page id
        kind, // a PageKind
        area, // an area name
        noArea,
    };

    // Home.
    AppScreen() = default;

    static AppScreen home() { return AppScreen(Case::home, {}); }
    static AppScreen connect() { return AppScreen(Case::connect, {}); }
    static AppScreen service(Service value) { return AppScreen(Case::service, value); }
    static AppScreen design(const QString &fileKey) { return AppScreen(Case::design, fileKey); }
    static AppScreen sketches() { return AppScreen(Case::sketches, {}); }
    static AppScreen ideas() { return AppScreen(Case::ideas, {}); }
    static AppScreen board() { return AppScreen(Case::board, {}); }
    static AppScreen research() { return AppScreen(Case::research, {}); }
    static AppScreen researchQuestion(const QUuid &pageID) { return AppScreen(Case::researchQuestion, pageID); }
    static AppScreen workshop(const QUuid &specID) { return AppScreen(Case::workshop, specID); }
    static AppScreen kind(PageKind value) { return AppScreen(Case::kind, value); }
    static AppScreen area(const QString &name) { return AppScreen(Case::area, name); }
    static AppScreen noArea() { return AppScreen(Case::noArea, {}); }

    Case type() const { return m_case; }
    std::optional<Service> payloadService() const;
    // The file key of a design screen or the name of an area screen.
    std::optional<QString> payloadText() const;
    std::optional<QUuid> payloadPageID() const;
    std::optional<PageKind> payloadKind() const;

    friend bool operator==(const AppScreen &, const AppScreen &) = default;
    // The case's position, then the payload's own hash.
    size_t hash(size_t seed) const noexcept;

private:
    using Payload = std::variant<std::monostate, Service, QString, QUuid, PageKind>;
    AppScreen(Case value, Payload payload) : m_case(value), m_payload(std::move(payload)) { }

    Case m_case = Case::home;
    Payload m_payload;
};

inline size_t qHash(const AppScreen &screen, size_t seed = 0) noexcept
{
    return screen.hash(seed);
}

} // namespace tavorn
