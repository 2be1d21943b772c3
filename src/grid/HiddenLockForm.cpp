/*
 * Binds the form to a hidden-items lock, relays the lock's password-busy notice as busyChanged,
 * and keeps the form's error message.
 */
#include "grid/HiddenLockForm.h"

#include "state/ViewModelBinding.h"

namespace brimlark {

HiddenLockForm::HiddenLockForm(QObject *parent)
    : QObject(parent)
{
}

void HiddenLockForm::setLock(HiddenItemsLock *lock)
{
    if (!rebindHandedObject(*this, m_lock, lock)) {
        return;
    }
    if (m_lock) {
        connect(m_lock, &HiddenItemsLock::isPasswordBusyChanged, this, &HiddenLockForm::busyChanged);
    }
    lockBound();
    emit lockChanged();
    emit busyChanged();
}

void HiddenLockForm::setErrorMessage(const QString &message)
{
    // The same non-empty message again emits errorRepeated instead of errorMessageChanged; an
    // unchanged empty message emits nothing.
    if (m_errorMessage == message) {
        if (!message.isEmpty()) {
            emit errorRepeated();
        }
        return;
    }
    m_errorMessage = message;
    emit errorMessageChanged();
}

} // namespace brimlark
