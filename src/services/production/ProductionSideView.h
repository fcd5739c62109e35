#pragma once

#include "services/production/ProductionSideModel.h"

#include <QWidget>

namespace tavorn {

class AppState;

// The production screen's side column: "Necesita tu atención", then for
// GitHub "En curso" (the open pull requests and the pages they cite) and
// for Supabase "Servicios" and "Seguridad".
class ProductionSideView final : public QWidget
{
    Q_OBJECT
public:
    ProductionSideView(AppState &state, const ProductionSideModel &model, QWidget *parent = nullptr);

private:
    QWidget *attention(const ProductionSideModel &model);
    QWidget *pulls(const ProductionSideModel &model);
    QWidget *pullBlock(const ProductionSideModel::PullBlock &pull, QWidget *parent);
    QWidget *chip(const ProductionSideModel::PageChip &page, QWidget *parent);
    QWidget *health(const ProductionSideModel &model);
    QWidget *security(const ProductionSideModel &model);

    AppState &m_state;
};

} // namespace tavorn
