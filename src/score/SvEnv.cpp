/*
 * Maps the message argument switches to and from digit strings through one table of member
 * pointers per message type. Index access and both conversions share that table, so a switch has
 * the same number everywhere. Reordering a table changes what existing digit strings mean.
 */
#include "SvEnv.h"

namespace {

// The single order of the switches, shared by the message and the file.
constexpr bool SvCurveArgs::*curveOrder[SvCurveArgs::Count] = {
    &SvCurveArgs::cursorGroupID,  &SvCurveArgs::cursorCustomID, &SvCurveArgs::objectGroupID,
    &SvCurveArgs::objectCustomID, &SvCurveArgs::angle,          &SvCurveArgs::value,
};

constexpr bool SvTriggerArgs::*triggerOrder[SvTriggerArgs::Count] = {
    &SvTriggerArgs::cursorGroupID,  &SvTriggerArgs::cursorCustomID,
    &SvTriggerArgs::objectGroupID,  &SvTriggerArgs::objectCustomID,
    &SvTriggerArgs::value,
};

// With only the third of the five trigger switches off, the result is "11011".
template <typename Args, int N>
QString toDigits(const Args &args, bool Args::*const (&order)[N])
{
    QString digits;
    digits.reserve(N);
    for (int k = 0; k < N; ++k)
        digits.append(args.*order[k] ? QLatin1Char('1') : QLatin1Char('0'));
    return digits;
}

template <typename Args, int N>
Args fromDigits(const QString &digits, bool Args::*const (&order)[N])
{
    Args args;
    // The size test comes first because at() must not be called past the end. For triggers, "110"
    // leaves the first two on and the other three off.
    for (int k = 0; k < N; ++k)
        args.*order[k] = k < digits.size() && digits.at(k) == QLatin1Char('1');
    return args;
}

} // namespace

bool SvCurveArgs::isOn(int k) const
{
    // The range test has to stay in front, since it keeps a bad k from indexing the table.
    return k >= 0 && k < Count && this->*curveOrder[k];
}

void SvCurveArgs::setOn(int k, bool on)
{
    if (k >= 0 && k < Count)
        this->*curveOrder[k] = on;
}

QString SvCurveArgs::toDigits() const
{
    // The leading :: reaches the template above; a plain toDigits would find this member function
    // instead.
    return ::toDigits(*this, curveOrder);
}

SvCurveArgs SvCurveArgs::fromDigits(const QString &digits)
{
    return ::fromDigits<SvCurveArgs>(digits, curveOrder);
}

bool SvTriggerArgs::isOn(int k) const
{
    return k >= 0 && k < Count && this->*triggerOrder[k];
}

void SvTriggerArgs::setOn(int k, bool on)
{
    if (k >= 0 && k < Count)
        this->*triggerOrder[k] = on;
}

QString SvTriggerArgs::toDigits() const
{
    return ::toDigits(*this, triggerOrder);
}

SvTriggerArgs SvTriggerArgs::fromDigits(const QString &digits)
{
    return ::fromDigits<SvTriggerArgs>(digits, triggerOrder);
}

SvEnv::SvEnv(const QString &name, int32_t ID, int32_t length, int32_t height)
    : name(name)
    , ID(ID)
    , length(length)
    , height(height)
    , gridStep(static_cast<float>(length) / 10.0f)
{
}
