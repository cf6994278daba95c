/*
 * Makes the matrix effect component known to the global type registry by name.
 */
#include "vfx/matrix/register_matrix.h"

#include "engine/core/type_builder.h"
#include "vfx/matrix/matrix_effect.h"

void RegisterMatrixTypes() {
  engine::TypeRegistry::Global().RegisterComponent<MatrixEffectVisualManager>("MatrixEffectVisualManager");
}
