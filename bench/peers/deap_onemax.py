"""OneMax with DEAP: 1,000-bit lists, population 1,000, tournament of 2, one-point crossover
with probability 0.9, mutation 0.001 per bit, 100 generations. Prints the wall time of the
evolution in milliseconds and the best fitness."""
import random
import time

from deap import algorithms, base, creator, tools

creator.create("FitnessMax", base.Fitness, weights=(1.0,))
creator.create("Individual", list, fitness=creator.FitnessMax)

toolbox = base.Toolbox()
toolbox.register("attr_bool", random.randint, 0, 1)
toolbox.register("individual", tools.initRepeat, creator.Individual, toolbox.attr_bool, 1000)
toolbox.register("population", tools.initRepeat, list, toolbox.individual)
toolbox.register("evaluate", lambda ind: (sum(ind),))
toolbox.register("mate", tools.cxOnePoint)
toolbox.register("mutate", tools.mutFlipBit, indpb=0.001)
toolbox.register("select", tools.selTournament, tournsize=2)

random.seed(12345)
pop = toolbox.population(n=1000)
t0 = time.perf_counter()
# mutpb=1.0: every child goes through the per-bit mutation, as in the other programs.
pop, _ = algorithms.eaSimple(pop, toolbox, cxpb=0.9, mutpb=1.0, ngen=100, verbose=False)
t1 = time.perf_counter()
print("%.3f %g" % ((t1 - t0) * 1000.0, max(ind.fitness.values[0] for ind in pop)))
