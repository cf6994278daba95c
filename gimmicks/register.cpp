#include "gimmicks/register.h"

#include "gimmicks/pendulum/register_pendulum.h"

void RegisterGimmickTypes() {
  RegisterPendulumTypes();
}
