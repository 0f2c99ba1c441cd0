#include "platform/Component.h"

TComponent::TComponent(QObject* owner) : QObject(owner) {}

void TComponent::Loaded() {}

void finishReading(QObject* form)
{
    // findChildren walks the children lists depth first, and each list is in creation order.
    const auto components = form->findChildren<TComponent*>();
    for (TComponent* component : components)
        component->Loaded();
}
