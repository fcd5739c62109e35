#pragma once

// Stored properties of AppState and the feature objects: a getter named as
// the property, a setter that does nothing when the value is equal, and a
// notify signal `<name>Changed()` that the class declares itself (moc must
// see every signal). The optional last arguments initialise the member:
//
//     TAVORN_OBSERVED(bool, showingDetails, setShowingDetails, true);
//
// declares m_showingDetails (private) and leaves the class in `public:`.
#define TAVORN_OBSERVED(Type, name, setter, ...) \
private:                                         \
    Type m_##name{__VA_ARGS__};                  \
                                                 \
public:                                          \
    const Type &name() const                     \
    {                                            \
        return m_##name;                         \
    }                                            \
    void setter(const Type &value)               \
    {                                            \
        if (m_##name == value)                   \
            return;                              \
        m_##name = value;                        \
        Q_EMIT name##Changed();                  \
    }

// For values without equality (task handles): every assignment signals.
#define TAVORN_OBSERVED_HANDLE(Type, name, setter) \
private:                                           \
    Type m_##name;                                 \
                                                   \
public:                                            \
    const Type &name() const                       \
    {                                              \
        return m_##name;                           \
    }                                              \
    void setter(const Type &value)                 \
    {                                              \
        m_##name = value;                          \
        Q_EMIT name##Changed();                    \
    }

// Plain storage without a signal: credentials, task handles, bookkeeping.
#define TAVORN_STORED(Type, name, setter, ...) \
private:                                       \
    Type m_##name{__VA_ARGS__};                \
                                               \
public:                                        \
    const Type &name() const                   \
    {                                          \
        return m_##name;                       \
    }                                          \
    void setter(const Type &value)             \
    {                                          \
        m_##name = value;                      \
    }
